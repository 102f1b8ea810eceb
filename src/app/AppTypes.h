#pragma once

namespace app {
/// Registers the game's types and the executable's own developer tools (the skin capture). Run
/// before any content loads.
void RegisterAppTypes();
}  // namespace app
