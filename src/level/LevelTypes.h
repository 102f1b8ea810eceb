#pragma once

/// Registers the level content's components with the content type registry.
void RegisterLevelTypes();
