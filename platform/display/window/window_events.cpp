// The window's events: the host's key presses and releases turned into PC
// keyboard bytes (window_scancodes.h), the window's own keys (Alt+Enter,
// F12, Shift+F12) kept from the program, the gamepads' events handed to
// them (window_gamepad.h), and the last picture held until the user presses
// a key or a gamepad's button, or closes the window.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_scancodes.h"
#include "platform/display/window/window_sdl.h"
#include "platform/media/png.h"
#include "platform/run/picture_folder.h"

namespace pc {

// Turns SDL's queued events into keyboard bytes, a close request and window actions, and can keep
// a last picture on screen. TakeEvents empties the queue without waiting and sends keys to
// TakeKey; what it does not handle itself goes to the gamepads, which append to the same list, so
// the bytes stay in event order. TakeKey holds back the window's own keys and marks them in taken_
// until their release. Hold runs a loop of its own, which waits for events and passes no bytes on.
// *closing is set but not cleared here, so it must start out false.
void SdlWindow::TakeEvents(const ScreenView& screen, std::vector<uint8_t>* keys, bool* closing) {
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
            TakeKey(event.key, screen, keys);
            break;
        default:
            if (pads_ != nullptr) pads_->Take(event, keys);
            break;
        }
    }
}

void SdlWindow::TakeKey(const SDL_KeyboardEvent& key, const ScreenView& screen,
                        std::vector<uint8_t>* keys) {
    const int scancode = key.keysym.scancode;
    const bool pressed = key.type == SDL_KEYDOWN;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return;
    const size_t index = static_cast<size_t>(scancode);
    // This comes before the modifier tests, since the modifiers may have changed by the time of
    // the release. With Alt down, Enter down, Alt up, Enter up, the last event no longer carries
    // Alt; without the mark the program would get 9C for a key it never saw pressed.
    if (!pressed && taken_.test(index)) {
        taken_.reset(index);        // the release of a key the window kept
        return;
    }
    if (pressed && scancode == SDL_SCANCODE_RETURN && (key.keysym.mod & KMOD_ALT) != 0) {
        taken_.set(index);
        // Auto-repeat of a held Enter is swallowed too, but only the first press toggles.
        if (key.repeat == 0) ToggleFullScreen();
        return;
    }
    // F12 saves a still; Shift+F12 asks the machine to start or end a clip.
    if (scancode == SDL_SCANCODE_F12) {
        if (pressed) {
            taken_.set(index);
            if (key.repeat == 0 && (key.keysym.mod & KMOD_SHIFT) != 0) {
                clipToggle_ = true;
            } else if (key.repeat == 0) {
                SaveNumberedScreenshot(screen);
            }
        }
        return;
    }
    // Auto-repeat goes through as further make codes, and a key the table lacks appends nothing.
    AppendScanCodes(scancode, !pressed, keys);
}

void SdlWindow::SaveNumberedScreenshot(const ScreenView& screen) {
    const std::string prefix = options_.name.empty() ? "screen" : options_.name;
    if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) {
        std::fprintf(stderr, "%s: no graphics screen to save\n", prefix.c_str());
        return;
    }
    // The folder is not empty from here on, so folder[0] can be read. A relative one is put under
    // the current directory: shots in /games becomes /games/shots, which the messages then print.
    // If getcwd fails, the relative name is used as it is.
    std::string folder = options_.screenshotFolder.empty() ? "." : options_.screenshotFolder;
    if (folder[0] != '/') {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr) folder = std::string(here) + "/" + folder;
    }
    std::string made;
    if (!MakeFolders(folder, &made)) {
        std::fprintf(stderr, "%s: screenshot: %s\n", prefix.c_str(), made.c_str());
        return;
    }
    const NumberedFile file = ClaimNumberedFile(folder, prefix, ".png");
    if (file.error != 0) {
        std::fprintf(stderr, "%s: screenshot %s: %s\n", prefix.c_str(), file.path.c_str(),
                     std::strerror(file.error));
        return;
    }
    if (file.path.empty()) {
        std::fprintf(stderr, "%s: screenshot: %s/%s0001.png to %s9999.png all exist\n", prefix.c_str(),
                     folder.c_str(), prefix.c_str(), prefix.c_str());
        return;
    }
    std::string why;
    if (WriteIndexedPng(file.path, screen.width, screen.height, screen.pixels, screen.palette,
                        screen.colours, &why)) {
        std::fprintf(stderr, "%s: screenshot saved as %s\n", prefix.c_str(), file.path.c_str());
    } else {
        std::fprintf(stderr, "%s: screenshot %s: %s\n", prefix.c_str(), file.path.c_str(), why.c_str());
    }
}

void SdlWindow::Hold(const ScreenView& screen) {
    const std::string name = options_.name.empty() ? "PC" : options_.name;
    SDL_SetWindowTitle(window_, (name + ": press a key or close").c_str());
    Present(screen);
    for (;;) {
        SDL_Event event;
        // A failed wait ends the hold; looping on it could spin without end.
        if (SDL_WaitEvent(&event) == 0) return;
        switch (event.type) {
        case SDL_QUIT:
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
            // No new frames come during the hold, so other window events draw the picture again.
            Present(screen);
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const bool modifier = key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LSHIFT ||
                                  key == SDLK_RSHIFT || key == SDLK_LCTRL || key == SDLK_RCTRL ||
                                  key == SDLK_LGUI || key == SDLK_RGUI;
            // A key still held from before would otherwise end the hold by its repeats, and Alt
            // would end it before Enter could be pressed.
            if (event.key.repeat != 0 || modifier) break;
            if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
                SaveNumberedScreenshot(screen);
            } else if (event.key.keysym.scancode == SDL_SCANCODE_RETURN &&
                       (event.key.keysym.mod & KMOD_ALT) != 0) {
                ToggleFullScreen();
                Present(screen);
            } else {
                return;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED: {
            // A new controller must still be opened for its buttons to be reported, but key bytes
            // from one pulled out have nowhere to go.
            std::vector<uint8_t> ignored;
            if (pads_ != nullptr) pads_->Take(event, &ignored);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (pads_ != nullptr) return;
            break;
        default:
            break;
        }
    }
}
} // namespace pc
