/*
 * Turns the current UI tree, ad overlay and toast into one draw list per frame and hands it to a
 * GL backend created on demand. Build fills the list back to front: graphics first, then ads, then
 * the toast. Render may find that list already made, because CoversScreen builds it earlier in the
 * frame to tell whether the UI hides everything beneath it; BuildOnce then reuses it.
 * TakeScreenDim reads the same list, so it needs a build before it. Text layouts and picture
 * opacity are cached between frames.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/platform/AdOverlay.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/Screen.h"
#include "engine/render/Png.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiGlBackend.h"

namespace engine {

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

UiRenderer* UiRenderer::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<UiRenderer>() : nullptr;
}

void UiRenderer::SetOutput(Output output) {
    // Both CoversScreen and Render set started_, so the output can be chosen only before either
    // has run.
    if (started_) {
        Log::Error("UiRenderer::SetOutput: the UI has already been drawn; choose the output before the first frame");
        return;
    }
    output_ = output;
}

int UiRenderer::GetDrawCallCount() const { return backend_ ? backend_->GetDrawCalls() : 0; }

bool UiRenderer::EnsureBackend() {
    if (backend_) return true;
    // A refused Init is remembered: the error is logged once and no later frame tries again.
    // backend_ is set only after Init succeeds, so a non-null backend_ is one that can draw.
    if (failed_) return false;
    auto backend = std::make_unique<UiGlBackend>();
    std::string error;
    if (!backend->Init(error)) {
        Log::Error("screen UI: " + error + "; the UI will not be drawn");
        failed_ = true;
        return false;
    }
    backend_ = std::move(backend);
    return true;
}

void UiRenderer::Build() {
    UiTree::Collect(entries_, &buttons_);
    // Tints are worked out afresh each frame: a button removed or retargeted leaves no tint behind.
    for (const UiTree::Entry& e : entries_) e.graphic->SetTint(Color::White());
    // Runs after the reset to white above, since the other order would wipe out the buttons'
    // tints.
    for (Button* button : buttons_)
        if (Graphic* target = button->targetGraphic.Get()) target->SetTint(button->CurrentTint());
    list_.Clear();
    for (const UiTree::Entry& e : entries_) {
        // A fully faded graphic adds no quads, so it can't count towards the screen cover either.
        if (e.alpha <= 0) continue;
        list_.SetClip(e.clipped, e.clip);
        e.graphic->Draw(list_, e.alpha);
    }
    // The last graphic's clip would otherwise still apply and cut the ads and the toast.
    list_.SetClip(false, {});
    AddAds();
    AddToast();
    // Comes last so that the cover is sought among all quads, a full-screen ad's background
    // included. A texture that is neither a named picture nor one in memory counts as translucent
    // here.
    list_.FindScreenCover(Screen::Width(), Screen::Height(), [this](const UiTexture& texture) {
        if (texture.kind == UiTexture::Kind::Picture) return IsOpaquePicture(texture.name);
        return texture.kind == UiTexture::Kind::Memory && texture.picture && IsOpaque(*texture.picture);
    });
}

void UiRenderer::BuildOnce() {
    // Built by CoversScreen earlier in this frame's render phase: nothing has run since that could
    // change the UI (the renderer's pass runs no game code).
    if (prebuilt_ && prebuiltFrame_ == Time::FrameCount()) {
        prebuilt_ = false;
        return;
    }
    prebuilt_ = false;
    Build();
}

bool UiRenderer::IsOpaquePicture(const std::string& name) {
    // Only pictures of quads that cover the screen are asked about: a handful at most, each read once
    // (by file, so another content folder finds its own). A missing or broken one counts as
    // translucent; the GL side reports it.
    std::filesystem::path path;
    std::string why;
    if (!Resources::Locate(name, ".png", path, why)) return false;
    // The entry starts as false and becomes true only if the file reads and proves opaque. A
    // failed read therefore stays false under that path and isn't repeated.
    auto [found, added] = opaquePictures_.try_emplace(path.string(), false);
    if (added)
        if (std::optional<Texture2D> picture = Png::Read(path, &why)) found->second = IsOpaque(*picture);
    return found->second;
}

bool UiRenderer::CoversScreen() {
    started_ = true;
    Build();
    prebuilt_ = true;
    prebuiltFrame_ = Time::FrameCount();
    // EnsureBackend is asked last, so GL objects are made here only when the list does cover the
    // screen. If the backend can't be had the answer is false, as a UI that won't be drawn hides
    // nothing.
    return output_ == Output::Screen && list_.CoversScreen() && EnsureBackend();
}

bool UiRenderer::TakeScreenDim(Color32& dim) {
    return handsOverDim_ && output_ == Output::Screen && list_.FindScreenDim(Screen::Width(), Screen::Height(), dim) && EnsureBackend();
}

bool UiRenderer::EnsureFont() {
    // Serves the ads' text as well as the toast. The font is kept whether or not it loaded, so it
    // is requested once; while it isn't loaded, callers leave their text out.
    if (!toastFont_) toastFont_ = Font::Load(Font::DEFAULT_NAME);
    return toastFont_->IsLoaded();
}

void UiRenderer::AddSolid(const UiRect& r, Color color) {
    // Corners run bottom-left, top-left, top-right, bottom-right, the order AddQuad expects; the
    // coordinates below follow the same order.
    const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
    const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    list_.AddQuad(corners, uvs, color, UiTexture{});
}

void UiRenderer::AddLine(CachedLine& line, const std::string& text, float size, Vector2 centre, float maxWidth,
                         Color color) {
    if (text.empty() || !EnsureFont()) return;
    if (line.text != text || line.size != size) {
        line.text = text;
        // Keeps the size asked for, not the narrowed one, so the same request next frame matches
        // and skips the layout.
        line.size = size;
        toastFont_->Layout(text, size, line.layout);
        if (line.layout.width > maxWidth && line.layout.width > 0)
            toastFont_->Layout(text, size * maxWidth / line.layout.width, line.layout);
    }
    UiTexture atlas;
    atlas.kind = UiTexture::Kind::Memory;
    atlas.picture = toastFont_->GetAtlas();
    const float left = centre.x - line.layout.width * 0.5f;
    // Centres the span from descent to ascent, with descent negative below the baseline: 30 and
    // -10 put the baseline 10 under the centre, so the text reaches 20 either way.
    const float baseline = centre.y - (line.layout.ascent + line.layout.descent) * 0.5f;
    for (const TextQuad& q : line.layout.quads) {
        const UiRect r = UiRect::MinMax({left + q.min.x, baseline + q.min.y}, {left + q.max.x, baseline + q.max.y});
        const UiRect uv = UiRect::MinMax(q.uvMin, q.uvMax);
        const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
        const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.YMax()}, {uv.XMax(), uv.YMax()}, {uv.XMax(), uv.y}};
        list_.AddQuad(corners, uvs, color, atlas);
    }
}

void UiRenderer::AddAds() {
    const AdOverlay* ads = AdOverlay::Current();
    if (!ads) return;
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    if (width <= 0 || height <= 0) return;
    for (const AdOverlay::Banner& banner : ads->GetBanners()) {
        if (!banner.visible) continue;
        const UiRect r = AdOverlay::BannerRect(banner);
        AddSolid(r, AdOverlay::BANNER_BACKGROUND);
        AddLine(bannerLine_, AdOverlay::BANNER_TEXT, r.height * AdOverlay::BANNER_FONT_SHARE, r.Center(), r.width * 0.9f,
                AdOverlay::BANNER_TEXT_COLOR);
    }
    // Added after the banners, so its background is drawn over them.
    const AdOverlay::FullScreen* ad = ads->GetFullScreen();
    if (!ad) return;
    const float scale = AdOverlay::Scale();
    AddSolid({0, 0, width, height}, AdOverlay::BACKGROUND);
    AddLine(adTitle_, ad->title, AdOverlay::TITLE_FONT_SIZE * scale, {width * 0.5f, height * AdOverlay::TITLE_HEIGHT_SHARE},
            width * 0.9f, Color::White());
    AddLine(adDetail_, ad->detail, AdOverlay::DETAIL_FONT_SIZE * scale,
            {width * 0.5f, height * AdOverlay::DETAIL_HEIGHT_SHARE}, width * 0.9f, Color::White());
    if (ad->closable) {
        const UiRect close = AdOverlay::CloseButtonRect();
        AddSolid(close, AdOverlay::CLOSE_BACKGROUND);
        AddLine(adClose_, AdOverlay::CLOSE_TEXT, AdOverlay::CLOSE_FONT_SIZE * scale, close.Center(), close.width * 0.85f,
                AdOverlay::CLOSE_TEXT_COLOR);
    }
}

void UiRenderer::AddToast() {
    const std::string* message = DesktopToast::Visible(Time::UnscaledTime());
    if (!message || message->empty()) return;
    const float width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    if (width <= 0 || height <= 0) return;
    // Sized as a default canvas would size it, and narrowed to fit a long message on the screen.
    const float scale = std::sqrt(width / 1080.0f * height / 1920.0f);
    // Checked before anything is added, so a missing font leaves no empty box behind.
    if (!EnsureFont()) return;
    // The scale is the geometric mean of the width and height ratios: 1 at 1080 × 1920, 0.5 at 540
    // × 960, about 1.41 at 2160 × 1920.
    float size = TOAST_FONT_SIZE * scale;
    const float padding = TOAST_PADDING * scale;
    if (toastText_ != *message || toastSize_ != size) {
        toastText_ = *message;
        toastSize_ = size;
        toastFont_->Layout(toastText_, size, toastLayout_);
        // Takes the padding off both sides, so the box, not just the text, stays within 90% of the
        // width: on a 1080 wide screen, 972 less two paddings.
        const float room = width * 0.9f - 2 * padding;
        if (toastLayout_.width > room && toastLayout_.width > 0) {
            toastSize_ = size * room / toastLayout_.width;
            toastFont_->Layout(toastText_, toastSize_, toastLayout_);
        }
    }
    // The box height must follow the size the text was really laid out at, which may be the
    // narrowed one.
    size = toastSize_;
    const float boxWidth = toastLayout_.width + 2 * padding, boxHeight = size + padding * 1.2f;
    const float centreY = height * TOAST_HEIGHT_SHARE;
    const UiRect box{(width - boxWidth) * 0.5f, centreY - boxHeight * 0.5f, boxWidth, boxHeight};
    auto quad = [&](const UiRect& r, const UiRect& uv, Color color, const UiTexture& texture) {
        const Vector2 corners[4] = {{r.x, r.y}, {r.x, r.YMax()}, {r.XMax(), r.YMax()}, {r.XMax(), r.y}};
        const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.YMax()}, {uv.XMax(), uv.YMax()}, {uv.XMax(), uv.y}};
        list_.AddQuad(corners, uvs, color, texture);
    };
    quad(box, {0, 0, 1, 1}, TOAST_BACKGROUND, UiTexture{});
    UiTexture atlas;
    atlas.kind = UiTexture::Kind::Memory;
    atlas.picture = toastFont_->GetAtlas();
    const float left = (width - toastLayout_.width) * 0.5f;
    const float baseline = centreY - (toastLayout_.ascent + toastLayout_.descent) * 0.5f;
    for (const TextQuad& q : toastLayout_.quads)
        quad(UiRect::MinMax({left + q.min.x, baseline + q.min.y}, {left + q.max.x, baseline + q.max.y}),
             UiRect::MinMax(q.uvMin, q.uvMax), Color::White(), atlas);
}

void UiRenderer::Render() {
    started_ = true;
    BuildOnce();
    // The list is built even with no output, so tints and layouts stay up to date while GL is left
    // untouched.
    if (output_ == Output::None || !EnsureBackend()) return;
    backend_->SetCutsPictures(cutsPictures_);
    backend_->Draw(list_, Screen::Width(), Screen::Height());
}

}  // namespace engine
