#pragma once

/// Registers every engine and game type that content can name. Run before any content loads.
void RegisterGameTypes();
