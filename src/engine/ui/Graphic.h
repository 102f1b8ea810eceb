#pragma once
// Base of everything the screen UI draws (Image, Text, RenderImage): a colour, whether the pointer
// hits it, and its rectangle (the RectTransform on the same object; without one it draws nothing and
// is never hit). Graphics are drawn by UiRenderer in hierarchy order below their canvas, parents
// before children, so later siblings cover earlier ones.
//
// What shows is `color` × the tint of a Button that targets the graphic × the alpha of every
// CanvasGroup on the object and above it.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
public:
    ~Graphic() override;

    /// Multiplied into the picture (white: the picture as it is).
    Color color = Color::White();
    /// Whether pointer hits stop at this graphic (false: the pointer passes through to what is below).
    bool raycastTarget = true;

    /// The rectangle it fills, or nullptr when its object has none.
    RectTransform* GetRectTransform() const;
    /// Whether a screen point lies on it (on its rectangle, whatever it shows).
    virtual bool HitTest(Vector2 screenPoint) const;

    /// Adds what it shows to the list, its colour's alpha multiplied by `alpha` (the groups above it).
    /// Layout has placed it already.
    virtual void Draw(UiDrawList& list, float alpha) const = 0;

    /// The colour drawn: `color` × the tint a button sets, alpha × `alpha`.
    Color GetDrawColor(float alpha) const;
    /// Set by UiRenderer from the Button that targets this graphic, each frame before drawing.
    void SetTint(Color tint) { tint_ = tint; }
    Color GetTint() const { return tint_; }

    static void Reflect(TypeInfo<Graphic>& t) {
        t.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    }

protected:
    Graphic() = default;
    /// Adds a quad given in the object's own space (canvas pixels around the pivot), with texture
    /// coordinates `uv` (min: the bottom-left corner), placed on the screen through its Transform.
    void AddLocalQuad(UiDrawList& list, const UiRect& local, const UiRect& uv, Color color,
                      const UiTexture& texture) const;

private:
    Color tint_ = Color::White();
};

}  // namespace engine
