#pragma once

namespace app {
/// Parses the command line, runs the game loop and returns the process exit code.
int RunApplication(int argc, char** argv);
}
