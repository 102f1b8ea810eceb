#pragma once
// A picture (or a plain colour) filling its rectangle, optionally only in part: with fillMethod
// Horizontal it shows the share `fillAmount` of its width (0 nothing, 1 all), the picture cut, not
// squeezed, from the side fillOrigin names. A progress bar is an Image with a fill.
//
//   {"type": "Image", "fields": {"sprite": "Skins/Preview/Berry", "color": [1, 1, 1],
//                                "fillMethod": "Horizontal", "fillAmount": 0.5}}
//
// `sprite` is a picture resource, a PNG below the content folder named without the ".png"
// (a missing one draws as a plain colour, with one warning); empty draws `color` alone.

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// How an Image shows a part of itself.
enum class ImageFillMethod { None, Horizontal };
/// Which edge a horizontal fill grows from.
enum class ImageFillOrigin { Left, Right };

EnumNames<ImageFillMethod> ReflectEnum(ImageFillMethod*);
EnumNames<ImageFillOrigin> ReflectEnum(ImageFillOrigin*);

class Image final : public Graphic {
public:
    ~Image() override;

    /// Picture resource name; empty for a plain colour.
    std::string sprite;
    ImageFillMethod fillMethod = ImageFillMethod::None;
    /// Share shown with a fill, 0 to 1 (values outside are taken as the nearest end).
    float fillAmount = 1;
    ImageFillOrigin fillOrigin = ImageFillOrigin::Left;

    void Draw(UiDrawList& list, float alpha) const override;

    static void Reflect(TypeInfo<Image>& t) {
        t.Inherit<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillOrigin", &Image::fillOrigin);
    }
};

}  // namespace engine
