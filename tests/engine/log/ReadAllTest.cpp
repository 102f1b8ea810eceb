// Whole files into memory: every byte of what is there, and nothing (false) for what cannot be read.

#include "engine/log/ReadAll.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::ReadAll;

namespace {

TEST(ReadAllTest, ReadsEveryByteWhateverTheSize) {
    testsupport::TempFolder folder("read-all");
    // Empty, one byte, NULs and high bytes, and more than the first guess of a buffer.
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 256);
    for (const std::string& content : {std::string(), std::string("x"), std::string("a\0b\xff", 4), big}) {
        const fs::path path = folder / "file.bin";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        std::string text = "left over";
        ASSERT_TRUE(ReadAll(path, text)) << content.size() << " bytes";
        EXPECT_EQ(text, content);
        std::vector<uint8_t> bytes{1, 2, 3};
        ASSERT_TRUE(ReadAll(path, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    }
}

TEST(ReadAllTest, AFileThatGivesNoSizeIsStillReadToItsEnd) {
    // The kernel's files say they are empty and hold text all the same.
    std::string text;
    ASSERT_TRUE(ReadAll("/proc/self/status", text));
    EXPECT_NE(text.find("Name:"), std::string::npos);
}

TEST(ReadAllTest, WhatCannotBeReadIsFalseAndEmpty) {
    testsupport::TempFolder folder("read-all");
    for (const fs::path& path : {folder / "missing", folder.Path(), fs::path()}) {
        std::string text = "left over";
        EXPECT_FALSE(ReadAll(path, text)) << path;
        EXPECT_TRUE(text.empty()) << path;
    }
}

}  // namespace
