#pragma once

/// Registers the game frame's components and records with the content type registry.
void RegisterFrameTypes();
