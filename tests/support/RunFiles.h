#pragma once
// Files a test plants for a run of the game and reads back after it: whole texts, and the lines of a
// log that hold given pieces.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

/// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Replaces the file's bytes with `text`.
inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

/// The lines of `log` that hold every one of `pieces`.
inline std::vector<std::string> LinesWith(const std::string& log, std::initializer_list<std::string> pieces) {
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& piece : pieces) all = all && line.find(piece) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

}  // namespace testsupport
