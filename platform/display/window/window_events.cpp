// The window's events: the host's key presses and releases turned into PC
// keyboard bytes (window_scancodes.h), the window's own keys (Alt+Enter,
// F12, Shift+F12) kept from the program, the gamepads' events handed to
// them (window_gamepad.h), and the last picture held until the user presses
// a key or a gamepad's button, or closes the window.
//
// A key pressed and released between two frame boundaries (a quick tap, or
// a tool's press and release at once) would reach the program as both
// bytes before one pass, which would never see it down.  So its release
// reaches the program at the next boundary, as in the terminal and the
// page: every tap is at least one pass, and a recording shows the release
// a frame after the press, so that its replay agrees.  The key events that
// came after it wait behind it, in their order (a tap of minus then Esc
// still steps the scale before the run ends).  Not done for the gamepads,
// whose buttons are not tapped that fast.

#include <string>

#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_scancodes.h"
#include "platform/display/window/window_sdl.h"

namespace pc {

void SdlWindow::TakeEvents(std::vector<uint8_t>* keys, bool* closing) {
    pressedNow_.reset();
    holdingNow_ = false;
    std::vector<KeyEvent> carried;
    carried.swap(waiting_);
    for (const KeyEvent& held : carried) Deliver(held.scancode, held.released, keys);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            *closing = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) *closing = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                if (surface_ != nullptr) surface_->Stale();   // the next frame is sent again
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TakeKey(event.key, keys);
            break;
        default:
            if (pads_ != nullptr) pads_->Take(event, keys);
            break;
        }
    }
}

void SdlWindow::TakeKey(const SDL_KeyboardEvent& key, std::vector<uint8_t>* keys) {
    const int scancode = key.keysym.scancode;
    const bool pressed = key.type == SDL_KEYDOWN;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
    const size_t index = static_cast<size_t>(scancode);
    if (!pressed && taken_.test(index)) {
        taken_.reset(index);        // the release of a key the window kept
        return;
    }
    if (pressed && scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
        taken_.set(index);
        if (key.repeat == 0) ToggleFullScreen();
        return;
    }
    // F12 asks the machine for a still; Shift+F12 to start or end a clip.
    if (scancode == SDL_SCANCODE_F12) {
        if (pressed) {
            taken_.set(index);
            if (key.repeat == 0 && (key.keysym.mod & KMOD_SHIFT) != 0) {
                displayKeys_.clip = true;
            } else if (key.repeat == 0) {
                displayKeys_.still = true;
            }
        }
        return;
    }
    Deliver(scancode, !pressed, keys);
}

// A key's press or release for the program: now, or at the next boundary
// when this is the release of a key pressed at this one (or an event
// already waits).
void SdlWindow::Deliver(int scancode, bool released, std::vector<uint8_t>* keys) {
    const size_t index = static_cast<size_t>(scancode);
    if (holdingNow_ || (released && pressedNow_.test(index))) {
        waiting_.push_back({scancode, released});
        holdingNow_ = true;
        return;
    }
    if (!released) pressedNow_.set(index);
    AppendScanCodes(scancode, released, keys);
}

bool SdlWindow::Hold(const ScreenView& screen) {
    const std::string name = options_.name.empty() ? "PC" : options_.name;
    SDL_SetWindowTitle(window_, (name + ": press a key or close").c_str());
    Present(screen);
    for (;;) {
        SDL_Event event;
        if (SDL_WaitEvent(&event) == 0) return false;
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            Present(screen);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool modifier = key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LSHIFT ||
                                  key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
                                  key == SDLK_LGUI || key == SDLK_RGUI;
            if (event.key.repeat != 0 || modifier) break;
            if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
                return true;
            } else if (event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                       (event.key.keysym.mod & KMOD_ALT) != 0) {
                ToggleFullScreen();
                Present(screen);
            } else {
                return false;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: {
            std::vector<uint8_t> ignored;
            if (pads_ != nullptr) pads_->Take(event, &ignored);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (pads_ != nullptr) return false;
            break;
        default:
            break;
        }
    }
}
} // namespace pc
