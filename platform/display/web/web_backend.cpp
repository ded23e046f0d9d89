// The page display of the stand-in PC (WebAssembly builds): at each frame
// boundary it hands the screen to the page's canvas, takes the page's key
// presses and releases as PC keyboard bytes, and gives control back to the
// browser so that it can paint and deliver events.  The page's script
// (web/page.js) scales the picture and keeps the key events until they are
// taken here; which bytes a key sends is decided here (web_keys.h), not in
// the page.
//
// The screen goes to the page through a palette table into one kept RGBA
// picture, of which only the band of rows that changed since the last one
// shown is converted and handed over (nothing when none changed); the page
// shows it from the module's memory without copying it first.
//
// Control goes back to the browser only at frame boundaries, through
// Asyncify: paced frames sleep until their time (emscripten_sleep), unpaced
// ones and keyboard polls yield about sixty times a second (a message, not
// a timer).  The page's requests (a screenshot, the end of the run) are
// taken at the boundaries too.
//
// Not emulated: the keyboard's typematic timing (the browser's key repeat is
// resent as make codes).

#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/palette_words.h"
#include "platform/media/png_stored.h"
#include "platform/display/web/web_keys.h"

// The page's side (web/page.js hangs its object on the module as `page`).
EM_JS(void, web_key_names, (const char* names), {
    Module.page.keyNames(UTF8ToString(names));
});
// The picture as RGBA in the module's memory (a view, not a copy), and the
// rows [top, bottom) that changed since the last one shown.
EM_JS(void, web_present, (const uint8_t* rgba, int width, int height, int mode, int top, int bottom), {
    Module.page.present(rgba ? HEAPU8.subarray(rgba, rgba + width * height * 4) : null, width,
                        height, mode, top, bottom);
});
// Control back to the browser at once: a message to the page itself, which
// no timer clamp delays (a chain of zero timeouts waits 4 ms each).
// As emscripten_sleep does, the runtime is kept alive meanwhile and the
// program resumed as a callback of its own (which ends the run when main
// returns).  An Asyncify import (web/web.cmake).
EM_JS(void, web_yield, (), {
    Asyncify.handleSleep((wakeUp) => {
        runtimeKeepalivePush();
        const channel = Module.yieldChannel || (Module.yieldChannel = new MessageChannel());
        channel.port1.onmessage = () => {
            runtimeKeepalivePop();
            callUserCallback(wakeUp);
        };
        channel.port2.postMessage(null);
    });
});
EM_JS(int, web_take_key, (char* code, int size), {
    const e = Module.page.takeKey();
    if (!e) return -1;
    stringToUTF8(e.code, code, size);
    return e.released ? 1 : 0;
});
EM_JS(int, web_take_requests, (), { return Module.page.takeRequests(); });
EM_JS(void, web_download, (const uint8_t* data, int size, const char* name, const char* type), {
    Module.page.download(HEAPU8.slice(data, data + size), UTF8ToString(name), UTF8ToString(type));
});
EM_JS(void, web_stats, (double boundaries, double frames, double workMs, double presents,
                       double presentMs, double wallMs), {
    Module.page.stats(boundaries, frames, workMs, presents, presentMs, wallMs);
});

namespace pc {
namespace {

// This toolchain's C library starts a program with a umask of 0777, which
// would create every file (the recording, the screenshot) without any
// permission, unreadable to the page.  Set before main, as a process starts
// on a Unix system.
const mode_t kStartingUmask = ::umask(022);

constexpr int kRequestScreenshot = 1;
constexpr int kRequestEnd = 2;

// Keyboard-poll programs draw one row of 480 per poll; paced so that a
// whole screen takes about three seconds, as in the window.
constexpr double kPollIntervalMs = 3000.0 / 480.0;
// Unpaced frames and keyboard polls give the browser control this often.
constexpr double kYieldIntervalMs = 1000.0 / 60.0;

class PageBackend final : public Backend {
public:
    explicit PageBackend(const BackendOptions& options) : options_(options) {
        web_key_names(WebKeyNames().c_str());
    }
    ~PageBackend() override { Report(); }

    void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) override;
    void LastScreen(const ScreenView& screen) override { Present(screen); }

private:
    void Present(const ScreenView& screen);
    void Report();

    BackendOptions options_;
    std::vector<uint8_t> rgba_;       // the picture the page shows, kept between frames
    std::vector<uint8_t> shown_;      // its indices, to find the rows that changed
    uint32_t shownColour_[256] = {};  // and its palette table
    int shownWidth_ = 0;
    bool presentedOnce_ = false;
    uint8_t presentedMode_ = 0;

    double deadline_ = 0;        // of the next paced frame
    double lastYield_ = 0;
    double lastReturn_ = 0;      // when control went back to the program
    double boundaries_ = 0;
    double frames_ = 0;          // boundaries after the first one
    double workMs_ = 0;          // the program's time between boundaries
    double presents_ = 0;
    double presentMs_ = 0;
    double firstBoundaryAt_ = 0;
    double wallMs_ = 0;          // from the first boundary to the last
};

void PageBackend::Present(const ScreenView& screen) {
    const double start = emscripten_get_now();
    if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) {
        web_present(nullptr, 0, 0, screen.mode, 0, 0);
        shown_.clear();
    } else {
        // The palette as a table of RGBA words (memory order).
        uint32_t colour[256];
        PaletteWords(screen, WordOrder::kAbgr, colour);
        const size_t width = static_cast<size_t>(screen.width);
        const size_t count = width * static_cast<size_t>(screen.height);
        int top = 0, bottom = screen.height;
        const bool whole = shown_.size() != count || shownWidth_ != screen.width ||
                           screen.mode != presentedMode_ ||
                           std::memcmp(colour, shownColour_, sizeof colour) != 0;
        if (!whole) {
            // Only the band of rows that changed is converted and shown.
            auto same = [&](int y) {
                return std::memcmp(&shown_[width * static_cast<size_t>(y)],
                                   &screen.pixels[width * static_cast<size_t>(y)], width) == 0;
            };
            while (top < bottom && same(top)) ++top;
            while (bottom > top && same(bottom - 1)) --bottom;
        } else {
            shown_.resize(count);
            rgba_.resize(count * 4);
            shownWidth_ = screen.width;
            std::memcpy(shownColour_, colour, sizeof colour);
        }
        if (top < bottom) {
            const size_t from = width * static_cast<size_t>(top), to = width * static_cast<size_t>(bottom);
            uint32_t* out = reinterpret_cast<uint32_t*>(rgba_.data());
            for (size_t i = from; i < to; ++i) out[i] = colour[screen.pixels[i]];
            std::memcpy(&shown_[from], &screen.pixels[from], to - from);
            web_present(rgba_.data(), screen.width, screen.height, screen.mode, top, bottom);
        }
    }
    presentedOnce_ = true;
    presentedMode_ = screen.mode;
    presents_ += 1;
    presentMs_ += emscripten_get_now() - start;
}

void PageBackend::Report() {
    web_stats(boundaries_, frames_, workMs_, presents_, presentMs_, wallMs_);
}

void PageBackend::Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) {
    double now = emscripten_get_now();
    boundaries_ += 1;
    if (boundaries_ == 1) firstBoundaryAt_ = now;
    wallMs_ = now - firstBoundaryAt_;
    if (lastReturn_ > 0) {
        frames_ += 1;
        workMs_ += now - lastReturn_;
    }
    const bool pacedFrames = !options_.keyboardPoll && options_.fps > 0;
    const bool yieldDue = !presentedOnce_ || now - lastYield_ >= kYieldIntervalMs;
    const bool present = pacedFrames || yieldDue || screen.mode != presentedMode_;
    if (present) Present(screen);

    // Give the browser control: paced frames until their time, the others
    // now and then so that the page paints and takes events.
    if (options_.fps > 0) {
        const double interval = options_.keyboardPoll ? kPollIntervalMs : 1000.0 / options_.fps;
        if (deadline_ == 0) deadline_ = now;
        deadline_ += interval;
        const double wait = deadline_ - now;
        if (wait >= 1.0 || yieldDue) {
            emscripten_sleep(static_cast<unsigned>(std::max(wait, 0.0)));
            lastYield_ = emscripten_get_now();
        }
        now = emscripten_get_now();
        // Fallen behind by more than a frame: carry on from now, no burst.
        if (deadline_ < now - interval) deadline_ = now;
    } else if (yieldDue) {
        web_yield();
        lastYield_ = emscripten_get_now();
    }
    if (present) Report();

    char code[32];
    int released = 0;
    while ((released = web_take_key(code, sizeof code)) >= 0)
        AppendWebKeyCodes(code, released != 0, keys);

    const int requests = web_take_requests();
    if ((requests & kRequestEnd) != 0) *closing = true;
    if ((requests & kRequestScreenshot) != 0 && screen.width > 0 && screen.pixels != nullptr) {
        const std::vector<uint8_t> png =
            EncodeStoredPng(screen.width, screen.height, screen.pixels, screen.palette, screen.colours);
        const std::string name = (options_.name.empty() ? std::string("screen") : options_.name) + ".png";
        web_download(png.data(), static_cast<int>(png.size()), name.c_str(), "image/png");
    }
    lastReturn_ = emscripten_get_now();
}

} // namespace

// In a page the display is always the page.
std::unique_ptr<Backend> OpenWindowBackend(const BackendOptions& options, std::string*) {
    return std::make_unique<PageBackend>(options);
}

} // namespace pc
