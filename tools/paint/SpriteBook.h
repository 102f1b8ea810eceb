#pragma once
// The screen UI's sprites as recipes: white shapes (tinted by the Image that shows them) and one
// coloured gem, each painted from signed-distance shapes. fr-paint writes them into
// content/UI/<name>.png (tools/make-sprites).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/Picture.h"

namespace paint {

class SpriteBook {
public:
    /// Width and height of every sprite, in pixels.
    static constexpr int SIZE = 128;
    /// Clear pixels kept round an icon's edge (sliced sprites run to their edges instead).
    static constexpr int MARGIN = 6;

    struct Recipe {
        /// The file's name without ".png" (the sprite is "UI/<name>").
        std::string name;
        /// What it should look like, for whoever tunes it.
        std::string description;
        /// For a sprite drawn Sliced: the corner size in pixels its content uses as "sliceBorder";
        /// 0 for one drawn whole.
        int sliceBorder = 0;
        /// Whether it is white, to be tinted (false: shown in its own colours).
        bool white = true;
        /// Paints it; the same every time.
        std::function<Picture()> paint;
    };

    /// Every recipe.
    static const std::vector<Recipe>& All();
    /// The recipe of that name, or nullptr.
    static const Recipe* Find(std::string_view name);
};

}  // namespace paint
