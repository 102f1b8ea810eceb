#include "engine/platform/Window.h"

#include <SDL.h>
#include "engine/platform/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>  // EMSCRIPTEN_KEEPALIVE: the page calls in when it is hidden
#include <emscripten/html5.h>
#endif

namespace engine {

namespace {

#ifdef __EMSCRIPTEN__
/// WebGL 2, which is GLES 3.0 (GLSL 300 es).
constexpr int GL_MAJOR = 3;
constexpr int GL_MINOR = 0;
constexpr const char* GL_KIND = "ES";
/// The page's canvas, which SDL draws into.
constexpr const char* CANVAS = "#canvas";
/// Device pixels per CSS pixel at most: a phone's 3× screen costs more fill than the picture gains.
constexpr double MAX_PIXEL_RATIO = 2.0;
/// The canvas follows the page from FitCanvas, at a capped pixel ratio; SDL's own resizing would
/// fill the whole page at the full ratio.
constexpr bool SDL_RESIZES_WINDOW = false;
/// The canvas is the column already, sized by FitCanvas and centred by the page.
constexpr bool COLUMN_IN_DRAWABLE = false;
#else
/// The GL version the renderer is written against (GLSL 330 core).
constexpr int GL_MAJOR = 3;
constexpr int GL_MINOR = 3;
constexpr const char* GL_KIND = "core";
constexpr bool SDL_RESIZES_WINDOW = true;
constexpr bool COLUMN_IN_DRAWABLE = true;
#endif

/// The picture's width in a space `width` × `height` whose widest picture is `aspect` (width / height;
/// 0 or less: no limit). Never 0 while the space has a width.
int ColumnWidth(int width, int height, float aspect) {
    if (!(aspect > 0)) return width;
    const int column = static_cast<int>(std::lround(static_cast<double>(height) * aspect));
    return std::min(width, std::max(1, column));
}

std::optional<Key> KeyFromSdl(SDL_Keycode code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_SPACE: return Key::Space;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_TAB: return Key::Tab;
        case SDLK_UP: return Key::UpArrow;
        case SDLK_DOWN: return Key::DownArrow;
        case SDLK_LEFT: return Key::LeftArrow;
        case SDLK_RIGHT: return Key::RightArrow;
        case SDLK_AC_BACK: return Key::Back;
        default: return std::nullopt;
    }
}

/// Names the first variable that points at a display, or null.
const char* DisplayVariable() {
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) return name;
    }
    return nullptr;
}

/// What the event pump has seen of the pointer and keys since the input system last polled. Shared
/// with the input source, so a source that outlives its window only stops seeing changes.
struct LiveInput {
    bool pointerHeld = false;
    /// The pointer went down since the last poll (kept even if it was released again before it).
    bool pointerPressedSincePoll = false;
    Vector2 pointerPosition;
    KeySet keysHeld;
    KeySet keysPressedSincePoll;
};

}  // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;
    std::shared_ptr<LiveInput> input = std::make_shared<LiveInput>();
    /// Holds the picture while ShowColumn clears the window around it (made on first use).
    GLuint columnFramebuffer = 0;
    GLuint columnColour = 0;
    int columnWidth = 0;
    int columnHeight = 0;

    ~Impl() {
        if (columnFramebuffer) glDeleteFramebuffers(1, &columnFramebuffer);
        if (columnColour) glDeleteRenderbuffers(1, &columnColour);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

class Window::LiveInputSource final : public InputSource {
public:
    explicit LiveInputSource(std::shared_ptr<LiveInput> input) : input_(std::move(input)) {}

    void Poll(uint64_t /*frame*/, InputState& state) override {
        LiveInput& in = *input_;
        state.pointerDown = in.pointerHeld || in.pointerPressedSincePoll;
        if (state.pointerDown) state.pointerPosition = in.pointerPosition;
        state.keysPressed = in.keysPressedSincePoll;
        state.keysHeld = in.keysHeld | in.keysPressedSincePoll;
        in.pointerPressedSincePoll = false;
        in.keysPressedSincePoll.reset();
    }

private:
    std::shared_ptr<LiveInput> input_;
};

#ifdef __EMSCRIPTEN__
namespace {
/// The window the page's hide and close reach (one window at a time).
Window* pageWindow = nullptr;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_hidden() {
    if (pageWindow) pageWindow->PageHidden();
}
#endif

Window::Window(WindowOptions options) : impl_(std::make_unique<Impl>()), options_(std::move(options)) {}

Window::~Window() {
#ifdef __EMSCRIPTEN__
    if (pageWindow == this) pageWindow = nullptr;
#endif
    // The GUI's GL objects go while the context still exists (it is deleted with impl_).
    if (overlay_) overlay_->OnWindowClosed();
}

#ifdef __EMSCRIPTEN__
// The page is the display.
bool Window::HasDisplay() { return true; }
#else
bool Window::HasDisplay() { return DisplayVariable() != nullptr; }
#endif

std::unique_ptr<Window> Window::Open(WindowOptions options, std::string& error) {
    std::unique_ptr<Window> self(new Window(std::move(options)));
    Impl& impl = *self->impl_;
    const WindowOptions& o = self->options_;

#ifndef __EMSCRIPTEN__
    if (o.offscreen) {
        // Over the environment too: an SDL_VIDEODRIVER=x11 left in a shell must not make an offscreen
        // run look for a display.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        // With only an X display named, go straight to X: probing Wayland first prints its own
        // complaints on stderr when there is no Wayland session. SDL_VIDEODRIVER still wins.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!wayland || !wayland[0]) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL's ") + (o.offscreen ? "offscreen " : "") + "video: " + SDL_GetError();
        return nullptr;
    }
    impl.videoStarted = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!o.offscreen && driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        // SDL falls back to these when no display answers; a window nobody can see is no window.
        const char* variable = DisplayVariable();
        error = std::string("cannot open a window: no display answers") +
                (variable ? std::string(" at ") + variable + "=" + std::getenv(variable) : std::string());
        return nullptr;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, GL_MAJOR);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, GL_MINOR);
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!o.offscreen && SDL_RESIZES_WINDOW) {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const int width = o.width > 0 ? o.width : WindowOptions::DEFAULT_WIDTH;
    const int height = o.height > 0 ? o.height : WindowOptions::DEFAULT_HEIGHT;
    impl.window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!impl.window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl.context = SDL_GL_CreateContext(impl.window);
    if (!impl.context) {
        error = "cannot create an OpenGL " + std::to_string(GL_MAJOR) + "." + std::to_string(GL_MINOR) + " " +
                GL_KIND + " context: " + SDL_GetError();
        return nullptr;
    }
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() < GL_MAJOR * 10 + GL_MINOR) {
        error = "the OpenGL context is version " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10) + "; the renderer needs " + std::to_string(GL_MAJOR) + "." +
                std::to_string(GL_MINOR) + " core";
        return nullptr;
    }
#endif
    if (!o.offscreen && o.vsync) {
        // Adaptive vsync where the driver has it (a late frame tears instead of waiting a whole refresh).
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }

    self->fullscreen_ = !o.offscreen && o.fullscreen;
#ifdef __EMSCRIPTEN__
    pageWindow = self.get();
#endif
    self->FitCanvas();
    self->RefreshDrawableSize();
    Log::Info(std::string("window: ") + (o.offscreen ? "offscreen " : "") + std::to_string(self->drawableWidth_) +
              "x" + std::to_string(self->drawableHeight_) + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return self;
}

#ifdef __EMSCRIPTEN__
bool Window::FitCanvas() {
    // The canvas is the column: the page's height, at most columnAspect wide, centred by the page.
    double pageWidth = 0, pageHeight = 0;
    emscripten_get_element_css_size("body", &pageWidth, &pageHeight);
    const int height = std::max(1, static_cast<int>(pageHeight));
    const int width = std::max(1, ColumnWidth(static_cast<int>(pageWidth), height, options_.columnAspect));
    const double ratio = std::min(emscripten_get_device_pixel_ratio(), MAX_PIXEL_RATIO);
    const int pixelWidth = static_cast<int>(width * ratio), pixelHeight = static_cast<int>(height * ratio);
    int canvasWidth = 0, canvasHeight = 0;
    emscripten_get_canvas_element_size(CANVAS, &canvasWidth, &canvasHeight);
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
    if (canvasWidth == pixelWidth && canvasHeight == pixelHeight && windowWidth == width && windowHeight == height)
        return false;
    // SDL keeps the window in CSS pixels (the pointer's units); the canvas holds the device pixels.
    SDL_SetWindowSize(impl_->window, width, height);
    emscripten_set_canvas_element_size(CANVAS, pixelWidth, pixelHeight);
    emscripten_set_element_css_size(CANVAS, width, height);
    return true;
}
#else
bool Window::FitCanvas() { return false; }
#endif

void Window::RefreshDrawableSize() {
    SDL_GL_GetDrawableSize(impl_->window, &windowPixelWidth_, &drawableHeight_);
    drawableWidth_ = COLUMN_IN_DRAWABLE ? ColumnWidth(windowPixelWidth_, drawableHeight_, options_.columnAspect)
                                        : windowPixelWidth_;
    columnLeft_ = (windowPixelWidth_ - drawableWidth_) / 2;
    Screen::SetSize(drawableWidth_, drawableHeight_);
    float dpi = 0;
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    if (options_.offscreen || display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) {
        // Unknown density (always so offscreen): take the drawable for the reference phone scaled down,
        // so sizes given in inches keep the proportions of the screen they were made for.
        dpi = Screen::DEFAULT_DPI * static_cast<float>(drawableHeight_ > 0 ? drawableHeight_ : Screen::DEFAULT_HEIGHT) /
              static_cast<float>(Screen::DEFAULT_HEIGHT);
    }
    Screen::SetDpi(dpi);
}

void Window::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        // Keys and buttons released while the window is away never reach us: let go of them now.
        impl_->input->pointerHeld = false;
        impl_->input->keysHeld.reset();
        guiHasPointer_ = false;
        if (overlay_) overlay_->PointerLost();
    }
    if (options_.onPauseChanged) options_.onPauseChanged(paused);
}

void Window::PageHidden() {
    minimised_ = true;
    SetPaused(true);
}

void Window::SetFullscreen(bool fullscreen) {
    if (options_.offscreen || fullscreen == fullscreen_) return;
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("window: cannot switch fullscreen ") + (fullscreen ? "on" : "off") + ": " +
                     SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    RefreshDrawableSize();
}

void Window::PollEvents() {
    LiveInput& input = *impl_->input;
    // SDL reports the pointer in window units; the engine counts drawable pixels from the bottom-left.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
    // The debug GUI counts the same pixels from the column's top-left.
    auto toGuiPixels = [&](int x, int y) {
        const float sx = windowWidth > 0 ? static_cast<float>(windowPixelWidth_) / static_cast<float>(windowWidth) : 1;
        const float sy = windowHeight > 0 ? static_cast<float>(drawableHeight_) / static_cast<float>(windowHeight) : 1;
        return Vector2{static_cast<float>(x) * sx - static_cast<float>(columnLeft_), static_cast<float>(y) * sy};
    };
    // A press beside the column is on no part of the game.
    auto inColumn = [&](int x, int y) {
        const float px = toGuiPixels(x, y).x;
        return px >= 0 && px < static_cast<float>(drawableWidth_);
    };
    auto toPixels = [&](int x, int y) {
        const Vector2 gui = toGuiPixels(x, y);
        return Vector2{gui.x, static_cast<float>(drawableHeight_) - gui.y};
    };
    auto guiButton = [](Uint8 button) {
        switch (button) {
            case SDL_BUTTON_LEFT: return 0;
            case SDL_BUTTON_RIGHT: return 1;
            case SDL_BUTTON_MIDDLE: return 2;
            default: return -1;
        }
    };

    if (FitCanvas()) {
        RefreshDrawableSize();
        SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                Application::Quit();
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                    // A hidden page (another tab, the screen off) is the browser's minimised window.
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        RefreshDrawableSize();
                        SDL_GetWindowSize(impl_->window, &windowWidth, &windowHeight);
                        break;
                    default: break;
                }
                SetPaused(!focused_ || minimised_);
                break;
            case SDL_MOUSEBUTTONDOWN: {
                const bool takenByGui =
                    overlay_ && overlay_->PointerPressed(guiButton(event.button.button),
                                                           toGuiPixels(event.button.x, event.button.y));
                if (event.button.button != SDL_BUTTON_LEFT || !inColumn(event.button.x, event.button.y)) break;
                if (takenByGui) {
                    // A press on a debug button is not the game's: the character must not start running.
                    guiHasPointer_ = true;
                    break;
                }
                input.pointerHeld = true;
                input.pointerPressedSincePoll = true;
                input.pointerPosition = toPixels(event.button.x, event.button.y);
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (overlay_)
                    overlay_->PointerReleased(guiButton(event.button.button),
                                               toGuiPixels(event.button.x, event.button.y));
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (guiHasPointer_) {
                    guiHasPointer_ = false;
                    break;
                }
                input.pointerHeld = false;
                input.pointerPosition = toPixels(event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (overlay_) overlay_->PointerMoved(toGuiPixels(event.motion.x, event.motion.y));
                // Touches arrive as the first finger's mouse events too (SDL's default).
                if (input.pointerHeld) input.pointerPosition = toPixels(event.motion.x, event.motion.y);
                break;
            case SDL_KEYDOWN:
                if (event.key.repeat) break;
                if (event.key.keysym.sym == SDLK_F11) SetFullscreen(!fullscreen_);
                if (std::optional<Key> key = KeyFromSdl(event.key.keysym.sym)) {
                    input.keysHeld.set(static_cast<size_t>(*key));
                    input.keysPressedSincePoll.set(static_cast<size_t>(*key));
                }
                break;
            case SDL_KEYUP:
                if (std::optional<Key> key = KeyFromSdl(event.key.keysym.sym))
                    input.keysHeld.reset(static_cast<size_t>(*key));
                break;
            default: break;
        }
    }
}

void Window::ShowColumn() {
    const int width = drawableWidth_, height = drawableHeight_;
    if (width <= 0 || height <= 0) return;
    Impl& impl = *impl_;
    // The frame cannot be moved within the window's own framebuffer (a blit onto itself is
    // undefined), so it waits in a framebuffer of its own while the window is cleared.
    if (!impl.columnFramebuffer) {
        glGenFramebuffers(1, &impl.columnFramebuffer);
        glGenRenderbuffers(1, &impl.columnColour);
    }
    GLint drawBinding = 0, readBinding = 0, renderbufferBinding = 0;
    GLfloat clearColour[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBinding);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBinding);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbufferBinding);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (impl.columnWidth != width || impl.columnHeight != height) {
        glBindRenderbuffer(GL_RENDERBUFFER, impl.columnColour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, impl.columnFramebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl.columnColour);
        impl.columnWidth = width;
        impl.columnHeight = height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl.columnFramebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const Color side = options_.sideColor;
    glClearColor(side.r, side.g, side.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl.columnFramebuffer);
    glBlitFramebuffer(0, 0, width, height, columnLeft_, 0, columnLeft_ + width, height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The renderer keeps some of this state from frame to frame.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBinding));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBinding));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbufferBinding));
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void Window::SwapBuffers() {
    if (windowPixelWidth_ != drawableWidth_) ShowColumn();
    if (options_.offscreen)
        glFinish();
    else
        SDL_GL_SwapWindow(impl_->window);
}

std::unique_ptr<InputSource> Window::CreateInputSource() { return std::make_unique<LiveInputSource>(impl_->input); }

}  // namespace engine
