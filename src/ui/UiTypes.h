#pragma once

/// Registers the screens' and HUD's components with the content type registry.
void RegisterUiTypes();
