// The window display of the stand-in PC, on SDL2: at each frame boundary it
// shows the screen as a monitor of the period showed it, paces the frames,
// and turns the host's key presses and releases into PC keyboard bytes.
//
// Mode 13h's 320x200 fills a 4:3 picture (320x240 logical pixels); the
// 640x480 mode has square pixels already; text mode is a black window (the
// programs print their text to the terminal).  The window opens at a whole
// multiple of 320x240 and, at the first picture of another size (the 640x480
// mode's), takes a whole multiple of that, unless the user has sized it.
// The picture is enlarged by the largest whole factor of its logical size
// that fits the window, or shrunk to fit when even one does not, and
// centred on black.  Where the factor
// leaves rows of uneven height (mode 13h's 200 rows on 240 logical ones) the
// screen is first enlarged by whole factors and then smoothed down to the
// picture's size, so that no row looks thicker than its neighbours.
//
// That smoothing takes a GPU.  Where the renderer is not accelerated (no
// GPU, a remote X server, a virtual one, or OpenGL drawn by a software
// rasteriser) the window does without a renderer: each screen pixel is
// expanded through the palette straight into the window's surface along
// precomputed nearest-neighbour maps of the picture's rows and columns, and
// the surface is sent to the display only when the screen or its palette
// changed since it was last sent (or the window was resized or uncovered):
// window_surface.h.
//
// A gamepad sends the arrow keys, keypad plus and minus and Esc
// (window_gamepad.h).
//
// The window takes three keys for itself: Alt+Enter toggles full screen (on
// an X server without a window manager, where nobody would act on a request
// for full screen, by moving and sizing the window over the whole display
// itself, and back; BackendOptions::fullScreen starts it so); F12 and
// Shift+F12 ask the machine for a numbered screenshot and a numbered clip
// (it writes them).  At the end of a program whose
// last picture is worth seeing, the window holds it, "press a key or close"
// in its title, until the user does.
//
// Not emulated: the tube's scan lines, glow and blur, the monitor's own
// controls, and the keyboard's typematic timing (the host's key repeat is
// resent as make codes).

#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/display/palette_words.h"
#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_sdl.h"
#include "platform/display/window/window_surface.h"

namespace pc {
namespace {

// Unpaced and keyboard-poll programs are presented at most this often.
constexpr auto kPresentInterval = std::chrono::microseconds(1'000'000 / 60);

// True when DISPLAY names an X server on this machine (":N", ":N.S",
// "unix:N") whose socket is there, and SDL_VIDEODRIVER leaves the choice.
bool LocalXServerListening() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || std::getenv("SDL_VIDEODRIVER") != nullptr) return false;
    std::string name = display;
    if (name.rfind("unix:", 0) == 0) name = name.substr(4);
    if (name.empty() || name[0] != ':') return false;
    const size_t end = name.find('.');
    const std::string number = name.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0;
}

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

} // namespace

SdlWindow::~SdlWindow() {
    pads_.reset();
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    if (source_ != nullptr) SDL_DestroyTexture(source_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool SdlWindow::Open(std::string* error) {
    // Ctrl+C stays the terminal's: SDL must not turn it into a close.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A window goes on the desktop's display server and nowhere else: left
    // to itself SDL would fall back to drawing on a bare console device, or
    // to an off-screen driver, where nobody sees the window.  SDL_VIDEODRIVER,
    // when set, still chooses.
    std::string where;
    if (!EnvSet("SDL_VIDEODRIVER")) {
        if (EnvSet("DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
            where = std::string("X display ") + std::getenv("DISPLAY");
        } else if (EnvSet("WAYLAND_DISPLAY")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
            where = std::string("Wayland display ") + std::getenv("WAYLAND_DISPLAY");
        } else {
            *error = "no display: DISPLAY is not set";
            return false;
        }
    } else {
        where = std::string("video driver ") + std::getenv("SDL_VIDEODRIVER");
    }
    // A busy X server now and then refuses a connection that it takes a
    // moment later; a server that is not there at all is not waited for.
    const int attempts = LocalXServerListening() ? 6 : 1;
    for (int attempt = 1;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) break;
        if (attempt == attempts) {
            *error = "no display: cannot open " + where + " (" + SDL_GetError() + ")";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25 << attempt));
    }
    videoStarted_ = true;
    pads_ = std::make_unique<Gamepads>();
    if (!pads_->Start()) pads_.reset();

    // A comfortable size: a whole multiple of 320x240, at least 960x720
    // where the screen has room for it, up to about nine tenths of it.
    int factor = 3;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const int roomy = std::min(usable.w * 9 / 10 / kLogical13hWidth,
                                   usable.h * 9 / 10 / kLogical13hHeight);
        const int fits = std::min(usable.w / kLogical13hWidth, usable.h / kLogical13hHeight);
        factor = std::max(roomy, std::min(3, fits));
        factor = std::max(factor, 1);
    }
    const std::string title = options_.name.empty() ? "PC" : options_.name;
    // Hidden until its way of drawing is settled: an OpenGL renderer makes
    // SDL replace the window by another, and the first one would flash up
    // and vanish (under a tool or a window manager that had already found it).
    chosenWidth_ = kLogical13hWidth * factor;
    chosenHeight_ = kLogical13hHeight * factor;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               chosenWidth_, chosenHeight_,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr || !Accelerated()) {
        if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        surface_ = std::make_unique<WindowSurface>();
        if (!surface_->Start(window_, error)) return false;
        SDL_ShowWindow(window_);
        SDL_UpdateWindowSurface(window_);
        if (options_.fullScreen) ToggleFullScreen();
        return true;
    }
    targetsSupported_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    SDL_StopTextInput();
    SDL_ShowWindow(window_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    if (options_.fullScreen) ToggleFullScreen();
    return true;
}

// Whether the renderer draws on a GPU.  SDL calls its OpenGL renderers
// accelerated whatever draws them, so for those the GL driver's own name
// tells: a software rasteriser is no GPU.
bool SdlWindow::Accelerated() {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return false;
    if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return true;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return true;
    const unsigned char* name = getString(kGlRenderer);
    if (name == nullptr) return true;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(text, software) != nullptr) return false;
    return true;
}

void SdlWindow::Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) {
    const Clock::time_point now = Clock::now();
    // Paced frames are all shown; unpaced frames and keyboard polls at most
    // sixty times a second, and at once whenever the mode changes.  The
    // boundary after a new key is neither shown nor waited at: the next one
    // shows the pass that acted on the key (Backend::KeyGiven).
    const bool letThrough = keyGiven_ && screen.mode == presentedMode_;
    keyGiven_ = false;
    const bool pacedFrames = !options_.keyboardPoll && options_.fps > 0;
    if (!letThrough && (pacedFrames || !presentedOnce_ || screen.mode != presentedMode_ ||
                        now - lastPresent_ >= kPresentInterval)) {
        Present(screen);
        lastPresent_ = now;
        presentedOnce_ = true;
        presentedMode_ = screen.mode;
    }
    if (!letThrough) pacer_.Wait();
    if (pads_ != nullptr) pads_->Step();
    TakeEvents(keys, closing);
}

DisplayKeys SdlWindow::TakeDisplayKeys() {
    const DisplayKeys keys = displayKeys_;
    displayKeys_ = {};
    return keys;
}

// Copies the screen into the source texture through the palette.
bool SdlWindow::UpdateSource(const ScreenView& screen) {
    if (source_ == nullptr || sourceWidth_ != screen.width || sourceHeight_ != screen.height) {
        if (source_ != nullptr) SDL_DestroyTexture(source_);
        source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, screen.width, screen.height);
        if (source_ == nullptr) return false;
        SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
        sourceWidth_ = screen.width;
        sourceHeight_ = screen.height;
    }
    uint32_t colour[256];
    PaletteWords(screen, WordOrder::kArgb, colour);
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(source_, nullptr, &memory, &pitch) != 0) return false;
    const size_t width = static_cast<size_t>(screen.width);
    for (int y = 0; y < screen.height; ++y) {
        const size_t row = static_cast<size_t>(y);
        const uint8_t* in = screen.pixels + row * width;
        uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) +
                                                    row * static_cast<size_t>(pitch));
        for (size_t x = 0; x < width; ++x) out[x] = colour[in[x]];
    }
    SDL_UnlockTexture(source_);
    return true;
}

void SdlWindow::Present(const ScreenView& screen) {
    if (screen.mode != fittedMode_) FitToPicture(screen);
    if (surface_ != nullptr) {
        surface_->Present(screen);
        return;
    }
    SDL_Texture* picture = nullptr;
    Rect place{0, 0, 0, 0};
    if (screen.width > 0 && screen.height > 0 && screen.pixels != nullptr &&
        UpdateSource(screen)) {
        const bool mode13h = screen.mode == 0x13;
        const int lw = mode13h ? kLogical13hWidth : screen.width;
        const int lh = mode13h ? kLogical13hHeight : screen.height;
        int ow = 0;
        int oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        place = PlaceInWindow(std::max(ow, 1), std::max(oh, 1), lw, lh);
        picture = source_;
        const bool whole = place.w % screen.width == 0 && place.h % screen.height == 0;
        if (!whole && targetsSupported_) {
            const int ew = screen.width * ((place.w + screen.width - 1) / screen.width);
            const int eh = screen.height * ((place.h + screen.height - 1) / screen.height);
            if (enlarged_ == nullptr || enlargedWidth_ != ew || enlargedHeight_ != eh) {
                if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
                enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                              SDL_TEXTUREACCESS_TARGET, ew, eh);
                enlargedWidth_ = ew;
                enlargedHeight_ = eh;
                if (enlarged_ != nullptr) SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
            }
            if (enlarged_ != nullptr && SDL_SetRenderTarget(renderer_, enlarged_) == 0) {
                SDL_RenderCopy(renderer_, source_, nullptr, nullptr);
                SDL_SetRenderTarget(renderer_, nullptr);
                picture = enlarged_;
            }
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture != nullptr) {
        const SDL_Rect dst{place.x, place.y, place.w, place.h};
        SDL_RenderCopy(renderer_, picture, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
}

} // namespace pc

// The module's one entry, which the machine finds with dlsym
// (window_load.cpp): a window the caller owns, or nullptr.
extern "C" [[gnu::visibility("default")]] pc::Backend* MazewalkOpenWindow(
    const pc::BackendOptions& options, std::string* error) {
    auto window = std::make_unique<pc::SdlWindow>(options);
    if (!window->Open(error)) return nullptr;
    return window.release();
}
