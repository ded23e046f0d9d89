// The window's placement: full screen and back (Alt+Enter), by SDL's own
// request where a window manager runs to act on it, else by moving and
// sizing the window over the whole display by hand; and the window's size
// for a picture of another size than the one it opened for.

#include <SDL2/SDL_syswm.h>

#include <algorithm>

#include "platform/display/window/window_picture.h"
#include "platform/display/window/window_sdl.h"

namespace pc {

// On X a window manager announces itself on the root window through
// _NET_SUPPORTING_WM_CHECK; other video drivers always have one.
bool SdlWindow::WindowManagerRuns() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          AnyPropertyType, &type, &format, &items, &left, &data);
    const bool found = status == Success && data != nullptr && items > 0;
    if (data != nullptr) XFree(data);
    return found;
}

void SdlWindow::ToggleFullScreen() {
    if (fullByHand_) {
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        fullByHand_ = false;
        return;
    }
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full || WindowManagerRuns()) {
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_Rect display;
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    fullByHand_ = true;
}

// The first picture of a mode whose logical size is not the one the window
// has (640x480 in a window opened at 960x720): the window takes the
// smallest whole multiple of it at least as large as the size it opened at
// where that leaves a tenth of the display for the window manager's frame
// and the desktop around it, else the largest multiple that does (one at
// least), centred again; a window the user has sized or made full screen
// keeps its size.
void SdlWindow::FitToPicture(const ScreenView& screen) {
    if (screen.pixels == nullptr || screen.width <= 0 || screen.height <= 0) return;
    fittedMode_ = screen.mode;
    const int lw = screen.mode == 0x13 ? kLogical13hWidth : screen.width;
    const int lh = screen.mode == 0x13 ? kLogical13hHeight : screen.height;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    const bool full = fullByHand_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (full || width != chosenWidth_ || height != chosenHeight_) return;
    if (width % lw == 0 && height % lh == 0 && width / lw == height / lh) return;
    const int index = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(index, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const int asLarge = std::max((width + lw - 1) / lw, (height + lh - 1) / lh);
    const int roomy = std::min(usable.w * 9 / 10 / lw, usable.h * 9 / 10 / lh);
    const int factor = std::max(std::min(asLarge, roomy), 1);
    chosenWidth_ = lw * factor;
    chosenHeight_ = lh * factor;
    SDL_SetWindowSize(window_, chosenWidth_, chosenHeight_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(index), SDL_WINDOWPOS_CENTERED_DISPLAY(index));
}

} // namespace pc
