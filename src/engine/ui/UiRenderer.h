#pragma once
// Draws the screen UI (frame phase 9, after the 3D renderer and before the developer overlay): every
// enabled root canvas in sortOrder (see Canvas), each tree in hierarchy order, then the local ads
// (AdOverlay: showing banners, and an ad covering the screen), then over everything the desktop toast
// showing now (DesktopToast), as a line of white text on a dark strip centred near the bottom of the
// screen.
//
// Each frame it lays the canvases out, tints the graphics their buttons target, and builds one list of
// quads (UiDrawList) cut into batches by texture, clip and opacity, a draw call per batch: neighbouring
// graphics with the same picture (plain colours, one font) share a call. See UiGlBackend for how each
// batch is drawn as cheaply as it can be.
//
// A screen hidden by the UI does not draw the 3D frame under it. The UI is the renderer's ScreenCover:
// at the start of the renderer's pass (phase 9, every update of the frame done, so this frame's layout)
// it builds the frame's list and looks for the last quad that hides the whole screen: an opaque colour
// (alpha 1 after tint and group alphas) that is plain or over a picture without translucent pixels, and
// whose corners lie around every pixel of the screen, with no clip cutting it; the ads' full-screen
// backdrop counts as any graphic does. A full-screen Image with an opaque colour and no sprite (a
// screen's backdrop) is such a quad. Then the renderer leaves out the cameras that draw to the screen
// (cameras drawing into render textures still draw), and this UI draws from that quad on. Its own Render
// later in the phase draws the list built then. With Output::None nothing is drawn, so it never claims
// to cover the screen (GetDrawList still tells whether the list would).
//
// A screen that dims the level under it (a full-screen translucent plain colour drawn before anything
// else of the UI) hands that colour to the renderer instead (TakeScreenDim): the cameras drawing to the
// screen mix it into every colour they write, which is the same picture (within one step of a channel,
// from rounding once instead of twice) without blending every pixel of the screen once more.
//
// Runs with a window draw it through GL (the application adds it); tests may run it with Output::None,
// where it builds the list (GetDrawList) and draws nowhere.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/WorldSubsystem.h"
#include "engine/math/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiTree.h"

namespace engine {

class Button;
class UiGlBackend;

class UiRenderer final : public WorldSubsystem, public Renderer::ScreenCover {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::UiRenderer; }
    enum class Output {
        /// The screen, through GL: the window's GL context must be current from the first Render on.
        Screen,
        /// Nowhere: the list is built, nothing is drawn.
        None,
    };

    /// The toast's look: text height and padding in pixels of a 1080 × 1920 screen (scaled with the
    /// screen as a default canvas is), the strip's colour, and how high its middle sits (share of the
    /// screen's height from the bottom).
    static constexpr float TOAST_FONT_SIZE = 44;
    static constexpr float TOAST_PADDING = 30;
    static constexpr Color TOAST_BACKGROUND{0.08f, 0.08f, 0.1f, 0.86f};
    static constexpr float TOAST_HEIGHT_SHARE = 0.12f;

    UiRenderer();
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// The current world's UI renderer, or nullptr.
    static UiRenderer* Current();

    /// Chooses the output; only before the first Render (Screen by default).
    void SetOutput(Output output);
    /// Whether a screen's dim is handed to the renderer (true by default); false draws it as a quad over
    /// the cameras' picture (to compare the two).
    void SetHandsOverScreenDim(bool handsOver) { handsOverDim_ = handsOver; }
    /// Whether large quads of pictures, and render textures, are drawn in the parts that show (true by
    /// default, see UiGlBackend); false draws them whole (to compare the two).
    void SetCutsPictures(bool cuts) { cutsPictures_ = cuts; }

    void Render() override;
    /// Builds this frame's list (Render then draws it) and says whether it hides the whole screen; false
    /// with Output::None or when the GL side cannot start.
    bool CoversScreen() override;
    /// Hands the renderer the frame's first quad when it is a translucent plain colour over the whole
    /// screen (a screen's dim, see UiDrawList::FindScreenDim); Render then leaves it out. False with
    /// Output::None or when the GL side cannot start.
    bool TakeScreenDim(Color32& dim) override;

    /// What the last Render built (screen pixels, drawing order).
    const UiDrawList& GetDrawList() const { return list_; }
    /// Draw calls of the last Render (0 with Output::None).
    int GetDrawCallCount() const;
    /// False once the GL side failed to start (logged once); nothing is drawn then.
    bool IsUsable() const { return !failed_; }

private:
    /// A line of text laid out once and kept while its text and size stay the same.
    struct CachedLine {
        std::string text;
        float size = 0;
        TextLayout layout;
    };

    /// Builds the frame's list unless it was built for this frame already.
    void BuildOnce();
    void Build();
    /// Whether a picture resource has no translucent pixel (read once per name; false when unreadable).
    bool IsOpaquePicture(const std::string& name);
    void AddAds();
    void AddToast();
    /// A plain-colour rectangle in screen pixels.
    void AddSolid(const UiRect& rect, Color color);
    /// `text` `size` pixels high, its box centred on `centre`, narrowed to at most `maxWidth` pixels.
    void AddLine(CachedLine& line, const std::string& text, float size, Vector2 centre, float maxWidth, Color color);
    bool EnsureFont();
    bool EnsureBackend();

    Output output_ = Output::Screen;
    bool started_ = false;
    bool failed_ = false;
    bool handsOverDim_ = true;
    bool cutsPictures_ = true;
    std::unique_ptr<UiGlBackend> backend_;
    UiDrawList list_;
    std::vector<UiTree::Entry> entries_;
    std::vector<Button*> buttons_;
    /// The frame whose list CoversScreen built, while Render has not drawn it yet.
    bool prebuilt_ = false;
    uint64_t prebuiltFrame_ = 0;
    /// Whether each picture file asked about has no translucent pixel.
    std::unordered_map<std::string, bool> opaquePictures_;
    std::shared_ptr<const Font> toastFont_;
    TextLayout toastLayout_;
    std::string toastText_;
    float toastSize_ = 0;
    CachedLine adTitle_, adDetail_, adClose_, bannerLine_;
};

}  // namespace engine
