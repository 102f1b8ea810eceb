#include "engine/ui/DebugGui.h"

// Dear ImGui (Debian's libimgui-dev) and its OpenGL 3 renderer, private to the engine like SDL and GL.
// The pointer is fed from the window's events by hand rather than through ImGui's SDL backend: that
// backend reads SDL's global mouse state (which events pushed by tests never change) in window units,
// while the game and this GUI count drawable pixels.
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/log/ReadAll.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/FontFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlDialect.h"
#include "engine/time/Time.h"
#include "engine/ui/DebugGuiDrawer.h"

namespace engine {

namespace {

/// The size the font is rasterised at: the largest text the game asks for (its buttons), so smaller
/// text is scaled down from it rather than blown up.
constexpr float FONT_PIXELS = 50;
/// Where the GUI's font may be: the content's own DejaVu first (the game's font), then the system's.
constexpr const char* CONTENT_FONTS[] = {"Fonts/DejaVuSans-Bold.ttf", "Fonts/DejaVuSans.ttf"};
constexpr const char* SYSTEM_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int MOUSE_BUTTONS = 3;

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

}  // namespace

struct DebugGui::Impl {
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    bool glStarted = false;
    // The pointer as the window last reported it.
    Vector2 pointer{-FLT_MAX, -FLT_MAX};
    std::array<bool, MOUSE_BUTTONS> held{};
    /// Went down since the last pass (kept even if released again before it, so a quick click counts).
    std::array<bool, MOUSE_BUTTONS> pressedSincePass{};
    char line[160] = {};
};

DebugGui::DebugGui() : impl_(std::make_unique<Impl>()) {}

DebugGui::~DebugGui() {
    if (window_) window_->AttachOverlay(nullptr);
    Shutdown();
}

DebugGui* DebugGui::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<DebugGui>() : nullptr;
}

void DebugGui::SetOutput(Output output) {
    if (started_) {
        Log::Error("DebugGui::SetOutput: the GUI has already started; choose the output before the first frame");
        return;
    }
    output_ = output;
}

void DebugGui::AttachWindow(Window& window) {
    if (window_) window_->AttachOverlay(nullptr);
    window_ = &window;
    window.AttachOverlay(this);
}

void DebugGui::OnWindowClosed() {
    window_ = nullptr;
    if (output_ == Output::Screen) {
        // Nothing can be drawn without the window's GL context; what is left is freed without it.
        if (impl_->glStarted) {
            ImGui::SetCurrentContext(impl_->context);
            ImGui_ImplOpenGL3_Shutdown();
            impl_->glStarted = false;
        }
        failed_ = true;
    }
}

void DebugGui::Shutdown() {
    if (!impl_->context) return;
    ImGui::SetCurrentContext(impl_->context);
    if (impl_->glStarted) ImGui_ImplOpenGL3_Shutdown();
    impl_->glStarted = false;
    ImGui::DestroyContext(impl_->context);
    impl_->context = nullptr;
}

bool DebugGui::EnsureStarted() {
    if (started_) return true;
    if (failed_) return false;
    started_ = true;
    impl_->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(impl_->context);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the GUI is kept between runs: no imgui.ini or log file in the working folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.FrameRounding = 6;
    style.Colors[ImGuiCol_Button].w = 0.85f;

    std::vector<std::filesystem::path> fonts;
    for (const char* name : CONTENT_FONTS) fonts.push_back(Resources::GetRoot() / name);
    fonts.emplace_back(SYSTEM_FONT);
    std::error_code ec;
    for (const std::filesystem::path& path : fonts) {
        // Checked first: the atlas asserts on a file it cannot open, and the stb_truetype inside
        // Dear ImGui reads a damaged font out of bounds or asserts on it just as ours would.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        std::vector<uint8_t> bytes;
        std::string why = "it cannot be read";
        if (!ReadAll(path, bytes) || bytes.empty() || bytes.size() > INT32_MAX || !FontFile::Check(bytes, why)) {
            Log::Warning("debug GUI: the font " + path.string() + " is not used: " + why);
            continue;
        }
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        // The atlas takes the copy over and frees it with its own allocator.
        void* copy = IM_ALLOC(bytes.size());
        std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(copy));
        impl_->font = io.Fonts->AddFontFromMemoryTTF(copy, static_cast<int>(bytes.size()), FONT_PIXELS, &config);
        if (impl_->font) break;
    }
    if (!impl_->font) {
        Log::Warning(std::string("debug GUI: no DejaVu font in the content's Fonts folder or at ") + SYSTEM_FONT +
                     "; using Dear ImGui's small built-in font");
        impl_->font = io.Fonts->AddFontDefault();
    }

    if (output_ == Output::Screen) {
        if (!ImGui_ImplOpenGL3_Init(GlShaderVersion())) {
            Log::Error("debug GUI: Dear ImGui's OpenGL 3 renderer did not start; the overlay will not be drawn");
            failed_ = true;
            Shutdown();
            return false;
        }
        impl_->glStarted = true;
    } else {
        // The GL renderer builds the atlas itself; without one, a frame still needs it built.
        io.Fonts->Build();
    }
    return true;
}

// --- The pass ----------------------------------------------------------------------------------

void DebugGui::Render() {
    if (Input::GetKeyDown(TOGGLE_KEY)) overlayVisible_ = !overlayVisible_;
    const int width = Screen::Width(), height = Screen::Height();
    // A minimised window has no area to draw on: no pass, and the buttons keep their places.
    if (width <= 0 || height <= 0) return;
    // Drawing to the screen needs the window's GL context: until a window is attached there is none.
    if (output_ == Output::Screen && !window_ && !started_) return;
    // Until something is drawn the GUI stays unstarted: its context, font atlas, texture and shaders
    // cost several megabytes and a compile at start-up, and a player's run draws nothing. Until then
    // the drawers' pass only records; the frame that first records something starts the GUI and
    // draws that record, so each drawer is still asked once a frame.
    const bool replay = !started_;
    if (replay) {
        RunDrawers();
        if (drawnCount_ == 0 && !overlayVisible_) {
            impl_->pressedSincePass.fill(false);
            return;
        }
    }
    if (!EnsureStarted()) return;

    Impl& impl = *impl_;
    ImGui::SetCurrentContext(impl.context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.DeltaTime = std::max(Time::UnscaledDeltaTime(), 1e-4f);
    io.MousePos = ImVec2(impl.pointer.x, impl.pointer.y);
    for (int b = 0; b < MOUSE_BUTTONS; ++b) {
        io.MouseDown[b] = impl.held[static_cast<size_t>(b)] || impl.pressedSincePass[static_cast<size_t>(b)];
        impl.pressedSincePass[static_cast<size_t>(b)] = false;
    }

    if (impl.glStarted) {
        ImGui_ImplOpenGL3_NewFrame();
        // The first of these uploads the font atlas: the CPU copies (a few MB at this font size) are
        // not needed again, and the atlas builds them anew should a new window's context want them.
        io.Fonts->ClearTexData();
    }
    ImGui::NewFrame();
    // One transparent window over the whole screen holds every label and button, at absolute places.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##DebugGui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse);
    ImGui::PopStyleVar(2);

    if (replay) {
        // No button of the record can have been clicked: the GUI saw no press on it before.
        inPass_ = true;
        buttonsThisPass_ = 0;
        for (size_t i = 0; i < drawnCount_; ++i) {
            const DrawnItem& item = drawn_[i];
            if (item.kind == DrawnItem::Kind::Label)
                DrawLabel(item.rect, item.text, item.fontSize, item.color);
            else
                DrawButton(item.rect, item.text, item.fontSize);
        }
    } else {
        RunDrawers();
    }
    if (overlayVisible_) DrawOverlayLine();
    inPass_ = false;
    lastHitAreas_.swap(hitAreas_);

    ImGui::End();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (impl.glStarted && data && data->TotalVtxCount > 0) ImGui_ImplOpenGL3_RenderDrawData(data);
}

void DebugGui::RunDrawers() {
    inPass_ = true;
    buttonsThisPass_ = 0;
    drawnCount_ = 0;
    hitAreas_.clear();
    // A snapshot: a drawer's button may make or destroy objects, and with them drawers.
    drawers_.assign(DebugGuiDrawer::All().begin(), DebugGuiDrawer::All().end());
    for (DebugGuiDrawer* drawer : drawers_) {
        const auto* component = dynamic_cast<const Component*>(drawer);
        if (component && component->IsActiveAndEnabled()) drawer->DrawDebugGui(*this);
    }
    // Before the GUI has started the pass only records: nothing is drawn and no button is pressed.
    if (!started_) inPass_ = false;
}

void DebugGui::DrawOverlayLine() {
    const Renderer* renderer = Renderer::Current();
    const int drawCalls = renderer ? renderer->GetDrawCallCount() : 0;
    const long long triangles = renderer ? static_cast<long long>(renderer->GetTriangleCount()) : 0;
    std::snprintf(impl_->line, sizeof impl_->line, "%d draw calls, %lld triangles, %u objects", drawCalls, triangles,
                  Object::LiveCount());
    // Under the readout a game drawer may put in the top-left corner (2 % of the screen's height).
    const float size = std::max(16.0f, static_cast<float>(Screen::Height()) / 60.0f);
    const float top = static_cast<float>((2 * Screen::Height()) / 100) + 4;
    const ImVec2 extent = impl_->font->CalcTextSizeA(size, FLT_MAX, 0, impl_->line);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(0, top), ImVec2(extent.x + 12, top + extent.y + 6),
                                              ToImColor({0, 0, 0, 0.55f}), 4);
    Label({6, top + 3, extent.x + 6, extent.y + 3}, impl_->line, size, {1, 1, 1, 1});
}

DebugGui::DrawnItem& DebugGui::Record(DrawnItem::Kind kind, const DebugRect& rect, std::string_view text,
                                      float fontSize) {
    if (drawnCount_ == drawn_.size()) drawn_.emplace_back();
    DrawnItem& item = drawn_[drawnCount_++];
    item.kind = kind;
    item.rect = rect;
    item.text.assign(text);
    item.fontSize = fontSize;
    item.color = {};
    return item;
}

void DebugGui::Label(const DebugRect& rect, std::string_view text, float fontSize, Color color) {
    if (!inPass_) {
        Log::Error("DebugGui::Label called outside a GUI pass; draw from DrawDebugGui");
        return;
    }
    Record(DrawnItem::Kind::Label, rect, text, fontSize).color = color;
    if (started_) DrawLabel(rect, text, fontSize, color);
}

void DebugGui::DrawLabel(const DebugRect& rect, std::string_view text, float fontSize, Color color) {
    const ImVec4 clip(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    ImGui::GetWindowDrawList()->AddText(impl_->font, fontSize, ImVec2(rect.x, rect.y), ToImColor(color),
                                        text.data(), text.data() + text.size(), 0, &clip);
}

bool DebugGui::Button(const DebugRect& rect, std::string_view text, float fontSize) {
    if (!inPass_) {
        Log::Error("DebugGui::Button called outside a GUI pass; draw from DrawDebugGui");
        return false;
    }
    Record(DrawnItem::Kind::Button, rect, text, fontSize);
    hitAreas_.push_back(rect);
    return started_ && DrawButton(rect, text, fontSize);
}

bool DebugGui::DrawButton(const DebugRect& rect, std::string_view text, float fontSize) {
    if (rect.width <= 0 || rect.height <= 0) return false;

    // An invisible button takes the clicks; the box and the text are drawn here at the asked font size.
    ImGui::SetCursorScreenPos(ImVec2(rect.x, rect.y));
    ImGui::PushID(buttonsThisPass_++);
    const bool pressed = ImGui::InvisibleButton("##button", ImVec2(rect.width, rect.height));
    ImGui::PopID();
    const ImGuiCol fill = ImGui::IsItemActive() ? ImGuiCol_ButtonActive
                          : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                   : ImGuiCol_Button;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 min(rect.x, rect.y), max(rect.x + rect.width, rect.y + rect.height);
    list->AddRectFilled(min, max, ImGui::GetColorU32(fill), ImGui::GetStyle().FrameRounding);
    const ImVec2 extent = impl_->font->CalcTextSizeA(fontSize, FLT_MAX, 0, text.data(), text.data() + text.size());
    const ImVec2 at(rect.x + (rect.width - extent.x) * 0.5f, rect.y + (rect.height - extent.y) * 0.5f);
    const ImVec4 clip(min.x, min.y, max.x, max.y);
    list->AddText(impl_->font, fontSize, at, ImGui::GetColorU32(ImGuiCol_Text), text.data(),
                  text.data() + text.size(), 0, &clip);
    return pressed;
}

// --- Pointer -----------------------------------------------------------------------------------

void DebugGui::PointerMoved(Vector2 position) { impl_->pointer = position; }

bool DebugGui::PointerPressed(int button, Vector2 position) {
    impl_->pointer = position;
    if (button >= 0 && button < MOUSE_BUTTONS) {
        impl_->held[static_cast<size_t>(button)] = true;
        impl_->pressedSincePass[static_cast<size_t>(button)] = true;
    }
    return TakesPointerAt(position);
}

void DebugGui::PointerReleased(int button, Vector2 position) {
    impl_->pointer = position;
    if (button >= 0 && button < MOUSE_BUTTONS) impl_->held[static_cast<size_t>(button)] = false;
}

void DebugGui::PointerLost() {
    // Released away from everything: a held button lets go without a click.
    impl_->pointer = {-FLT_MAX, -FLT_MAX};
    impl_->held.fill(false);
}

bool DebugGui::TakesPointerAt(Vector2 position) const {
    return std::any_of(lastHitAreas_.begin(), lastHitAreas_.end(),
                       [position](const DebugRect& area) { return area.Contains(position); });
}

}  // namespace engine
