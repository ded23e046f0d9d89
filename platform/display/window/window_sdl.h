// The window display's own parts (window_sdl.cpp: opening and drawing;
// window_events.cpp: the host's events and the window's own keys;
// window_placement.cpp: full screen, the window's size for its picture;
// window_gamepad.h: gamepads).  Only
// this folder includes it.
#pragma once

#include <SDL2/SDL.h>

#include <bitset>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/frame_pacer.h"
#include "platform/display/window/window_gamepad.h"
#include "platform/display/window/window_surface.h"

namespace pc {

class SdlWindow final : public Backend {
public:
    using Clock = std::chrono::steady_clock;

    explicit SdlWindow(const BackendOptions& options) : options_(options), pacer_(options.fps, options.keyboardPoll, options.clock) {}
    ~SdlWindow() override;
    DisplayKeys TakeDisplayKeys() override;

    bool Open(std::string* error);
    void Frame(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) override;
    bool Hold(const ScreenView& screen) override;
    void KeyGiven() override { keyGiven_ = true; }

private:
    void Present(const ScreenView& screen);
    bool UpdateSource(const ScreenView& screen);
    bool Accelerated();
    void TakeEvents(std::vector<uint8_t>* keys, bool* closing);
    void TakeKey(const SDL_KeyboardEvent& key, std::vector<uint8_t>* keys);
    void Deliver(int scancode, bool released, std::vector<uint8_t>* keys);
    void ToggleFullScreen();
    void FitToPicture(const ScreenView& screen);
    bool WindowManagerRuns();

    BackendOptions options_;
    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool targetsSupported_ = false;
    DisplayKeys displayKeys_;           // F12, Shift+F12 pressed since the machine last asked

    SDL_Texture* source_ = nullptr;     // the screen, one texel per pixel
    int sourceWidth_ = 0;
    int sourceHeight_ = 0;
    SDL_Texture* enlarged_ = nullptr;   // the screen enlarged by whole factors
    int enlargedWidth_ = 0;
    int enlargedHeight_ = 0;

    FramePacer pacer_;
    Clock::time_point lastPresent_{};
    bool keyGiven_ = false;             // the next boundary lets the pass acting on a new key through
    bool presentedOnce_ = false;
    uint8_t presentedMode_ = 0;

    // Without an accelerated renderer: the window's own surface.
    std::unique_ptr<WindowSurface> surface_;

    std::bitset<SDL_NUM_SCANCODES> taken_;   // presses the window kept for itself

    // A key pressed and released between two boundaries: its release, and
    // every key event after it, waits for the next boundary (window_events.cpp).
    struct KeyEvent {
        int scancode;
        bool released;
    };
    std::vector<KeyEvent> waiting_;                 // for the next boundary, in order
    std::bitset<SDL_NUM_SCANCODES> pressedNow_;     // pressed at this boundary
    bool holdingNow_ = false;                       // an event held back at this boundary

    // Gamepads, when SDL's game controller subsystem started.
    std::unique_ptr<Gamepads> pads_;

    // The size the window last gave itself, and the mode it chose it for:
    // a window the user has sized keeps the user's size.
    int chosenWidth_ = 0;
    int chosenHeight_ = 0;
    uint8_t fittedMode_ = 0x13;

    // Full screen made by hand: the window's place before it.
    bool fullByHand_ = false;
    SDL_Rect windowed_{0, 0, 0, 0};
};

} // namespace pc
