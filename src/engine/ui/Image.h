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
//
// A Sliced image stretches a picture with rounded or framed corners to any size without bending
// them: the picture is cut `sliceBorder` sprite pixels in from each side into nine parts; the
// corners are drawn `sliceScale` canvas pixels per sprite pixel whatever the rectangle's size, the
// edges stretch along their side and the centre both ways. A rectangle smaller than two corners
// shrinks all four alike (a pill stays round). A horizontal fill cuts the nine parts at its edge, so
// a rounded bar keeps its rounded start.
//
//   {"type": "Image", "fields": {"sprite": "UI/Pill", "imageType": "Sliced", "sliceBorder": 64,
//                                "sliceScale": 0.75, "color": "#3FCB5A"}}

#include <string>

#include "engine/content/FieldTraits.h"
#include "engine/content/TypeInfo.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// How an Image shows a part of itself.
enum class ImageFillMethod { None, Horizontal };
/// Which edge a horizontal fill grows from.
enum class ImageFillOrigin { Left, Right };
/// How an Image fits its picture to its rectangle: stretched whole, or cut in nine (see above).
enum class ImageType { Simple, Sliced };

EnumNames<ImageFillMethod> ReflectEnum(ImageFillMethod*);
EnumNames<ImageFillOrigin> ReflectEnum(ImageFillOrigin*);
EnumNames<ImageType> ReflectEnum(ImageType*);

class Image final : public Graphic {
public:
    ~Image() override;

    /// Picture resource name; empty for a plain colour.
    std::string sprite;
    ImageType imageType = ImageType::Simple;
    /// Sliced: the corners' size in sprite pixels, the same on every side (0 or less: drawn Simple).
    float sliceBorder = 0;
    /// Sliced: canvas pixels per sprite pixel of the corners.
    float sliceScale = 1;
    ImageFillMethod fillMethod = ImageFillMethod::None;
    /// Share shown with a fill, 0 to 1 (values outside are taken as the nearest end).
    float fillAmount = 1;
    ImageFillOrigin fillOrigin = ImageFillOrigin::Left;

    void Draw(UiDrawList& list, float alpha) const override;

    /// The size in pixels of the picture `sprite` names, read once per file and kept; (0, 0) when it
    /// is empty, missing or not a picture.
    static Vector2 GetSpriteSize(const std::string& sprite);

    static void Reflect(TypeInfo<Image>& t) {
        t.Inherit<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("imageType", &Image::imageType)
            .Field("sliceBorder", &Image::sliceBorder)
            .Field("sliceScale", &Image::sliceScale)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillAmount", &Image::fillAmount)
            .Field("fillOrigin", &Image::fillOrigin);
    }

private:
    void DrawSliced(UiDrawList& list, const UiRect& rect, float fillLeft, float fillRight, Color drawColor,
                    const UiTexture& texture) const;

    // The picture's size, looked up again only when `sprite` changes (a steady image allocates nothing).
    mutable std::string sizedSprite_;
    mutable Vector2 spriteSize_;
};

}  // namespace engine
