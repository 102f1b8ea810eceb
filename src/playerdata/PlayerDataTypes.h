#pragma once

/// Registers the player data's components and records with the content type registry.
void RegisterPlayerDataTypes();
