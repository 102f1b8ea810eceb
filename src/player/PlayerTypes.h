#pragma once

/// Registers the player's components with the content type registry.
void RegisterPlayerTypes();
