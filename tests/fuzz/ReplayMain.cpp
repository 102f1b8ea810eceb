// fuzz_replay TARGET PATH...: feeds every file named (a folder: every file in it, in name order) to
// one fuzz target, as libFuzzer would give it, so the tests keep each corpus passing with any
// compiler. A broken property aborts inside the target; an empty corpus is a failure too.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

// The targets, each built with its LLVMFuzzerTestOneInput renamed to FuzzInput_<name>.
#define FR_FUZZ_TARGETS(X) X(formula) X(user_dat) X(shop_save) X(prefs_file) X(template) X(input_script) X(font)
#define FR_DECLARE(name) extern "C" int FuzzInput_##name(const uint8_t* data, size_t size);
FR_FUZZ_TARGETS(FR_DECLARE)

namespace fs = std::filesystem;

namespace {

using Entry = int (*)(const uint8_t*, size_t);

struct Target {
    std::string_view name;
    Entry entry;
};

#define FR_ROW(name) Target{#name, &FuzzInput_##name},
constexpr Target kTargets[] = {FR_FUZZ_TARGETS(FR_ROW)};

std::vector<fs::path> Inputs(const std::vector<fs::path>& named) {
    std::vector<fs::path> files;
    for (const fs::path& path : named) {
        if (!fs::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        std::vector<fs::path> inFolder;
        for (const fs::directory_entry& entry : fs::directory_iterator(path))
            if (entry.is_regular_file()) inFolder.push_back(entry.path());
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...\n");
        return 2;
    }
    const std::string_view name = argv[1];
    const auto target = std::find_if(std::begin(kTargets), std::end(kTargets),
                                      [&](const Target& t) { return t.name == name; });
    if (target == std::end(kTargets)) {
        std::fprintf(stderr, "fuzz_replay: no target '%s'\n", argv[1]);
        return 2;
    }
    const std::vector<fs::path> files = Inputs(std::vector<fs::path>(argv + 2, argv + argc));
    if (files.empty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs for '%s'\n", argv[1]);
        return 1;
    }
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", file.c_str());
            return 1;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A copy of just the bytes, as libFuzzer passes them, so reading past the end is caught.
        const std::vector<uint8_t> input(bytes.begin(), bytes.end());
        target->entry(input.data(), input.size());
    }
    std::printf("fuzz_replay %s: %zu inputs passed\n", argv[1], files.size());
    return 0;
}
