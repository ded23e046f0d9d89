// The window's events: the host's key presses and releases turned into PC
// keyboard bytes (window_scancodes.h), the window's own keys (Alt+Enter,
// F12, Shift+F12) kept from the program, the gamepads' events handed to
// them (window_gamepad.h), and the last picture held until the user presses
// a key or a gamepad's button, or closes the window.

#include <string>

#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_scancodes.h"
#include "platform/display/window/window_sdl.h"

namespace pc {

void SdlWindow::TakeEvents(std::vector<uint8_t>* keys, bool* closing) {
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
    AppendScanCodes(scancode, !pressed, keys);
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
