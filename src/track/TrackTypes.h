#pragma once

/// Registers the track's components and records with the content type registry.
void RegisterTrackTypes();
