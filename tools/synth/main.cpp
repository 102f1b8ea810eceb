// fr-synth: renders the game's sound effects and music into WAV files.
//
//   fr-synth OUT_DIR [NAME...]   writes OUT_DIR/<name>.wav for each name (all of them when none given)
//   fr-synth --list              prints every name with what it should sound like

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/SoundBook.h"
#include "synth/WavWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: fr-synth OUT_DIR [NAME...]   or   fr-synth --list\n");
    return 2;
}

}  // namespace

// Every name is looked up before the folder is created, so a mistyped one stops the run with
// nothing written. Returns 2 for bad arguments, 1 when the folder or at least one sound failed,
// otherwise 0.
int main(int argc, char** argv) {
    using synth::SoundBook;
    if (argc < 2) return Usage();
    const std::string first = argv[1];
    if (first == "--list") {
        for (const SoundBook::Recipe& recipe : SoundBook::All())
            std::printf("%-10s %s\n", recipe.name.c_str(), recipe.description.c_str());
        return 0;
    }
    // Without this a mistyped option would be taken as the output folder.
    if (first.starts_with("-")) return Usage();

    std::vector<const SoundBook::Recipe*> chosen;
    for (int i = 2; i < argc; ++i) {
        const SoundBook::Recipe* recipe = SoundBook::Find(argv[i]);
        if (!recipe) {
            std::fprintf(stderr, "fr-synth: no sound named '%s' (fr-synth --list shows them)\n", argv[i]);
            return 2;
        }
        chosen.push_back(recipe);
    }
    // Empty only when no names were given, since an unknown one has already returned.
    if (chosen.empty())
        for (const SoundBook::Recipe& recipe : SoundBook::All()) chosen.push_back(&recipe);

    const std::filesystem::path folder = first;
    std::error_code ec;
    // With the error_code overload a filesystem failure is reported below instead of thrown; a
    // folder that already exists is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "fr-synth: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const SoundBook::Recipe* recipe : chosen) {
        const synth::Sound sound = recipe->render();
        // Tested before writing, so a sound that is too long leaves an earlier file of that name
        // as it was. The loop carries on, and one run reports all the failures.
        if (sound.Seconds() > recipe->maxSeconds) {
            std::fprintf(stderr, "fr-synth: '%s' is %.2f s, longer than its %.1f s; shorten the recipe\n",
                         recipe->name.c_str(), sound.Seconds(), recipe->maxSeconds);
            ++failures;
            continue;
        }
        std::string error;
        const std::filesystem::path path = folder / (recipe->name + ".wav");
        // Samples and rate both follow the recipe's downsample, which keeps pitch and length: at
        // 2, half the samples play at half the rate.
        if (!synth::WavWriter::Write(path, recipe->FileSamples(sound), recipe->FileRate(), error)) {
            std::fprintf(stderr, "fr-synth: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-10s %.2f s  %s\n", recipe->name.c_str(), sound.Seconds(), path.string().c_str());
    }
    return failures ? 1 : 0;
}
