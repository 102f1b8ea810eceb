// fr-paint: paints the screen UI's sprites into PNG files.
//
//   fr-paint OUT_DIR [NAME...]   writes OUT_DIR/<name>.png for each name (all of them when none given)
//   fr-paint --list              prints every name with what it should look like

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "paint/PngFile.h"
#include "paint/SpriteBook.h"

namespace {

// Status 2 marks a bad command line; 1 is kept for folders or files that could not be written.
int Usage() {
    std::fprintf(stderr, "usage: fr-paint OUT_DIR [NAME...]   or   fr-paint --list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using paint::SpriteBook;
    if (argc < 2) return Usage();
    const std::string first = argv[1];
    if (first == "--list") {
        for (const SpriteBook::Recipe& recipe : SpriteBook::All())
            std::printf("%-10s %s\n", recipe.name.c_str(), recipe.description.c_str());
        return 0;
    }
    // Keeps a mistyped option from being taken as the output folder and created.
    if (first.starts_with("-")) return Usage();

    // Pointing into All()'s list is sound because that list is static and stays unchanged here.
    std::vector<const SpriteBook::Recipe*> chosen;
    // Every name is looked up before the disk is touched, so one unknown name means nothing is
    // written.
    for (int i = 2; i < argc; ++i) {
        const SpriteBook::Recipe* recipe = SpriteBook::Find(argv[i]);
        if (!recipe) {
            std::fprintf(stderr, "fr-paint: no sprite named '%s' (fr-paint --list shows them)\n", argv[i]);
            return 2;
        }
        chosen.push_back(recipe);
    }
    if (chosen.empty())
        for (const SpriteBook::Recipe& recipe : SpriteBook::All()) chosen.push_back(&recipe);

    const std::filesystem::path folder = first;
    std::error_code ec;
    // A folder that already exists is no error, and the error_code form reports file system
    // failures without throwing.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "fr-paint: cannot create %s: %s\n", folder.string().c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    // One failed file does not stop the others; it only turns the final status into 1. A name
    // given twice is painted and written twice.
    for (const SpriteBook::Recipe* recipe : chosen) {
        const paint::Picture picture = recipe->paint();
        std::string error;
        const std::filesystem::path path = folder / (recipe->name + ".png");
        if (!paint::PngFile::Write(path, picture, error)) {
            std::fprintf(stderr, "fr-paint: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("%-10s %dx%d  %s\n", recipe->name.c_str(), picture.Width(), picture.Height(), path.string().c_str());
    }
    return failures ? 1 : 0;
}
