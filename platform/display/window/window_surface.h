// The window drawn without a renderer, where there is no GPU (a remote or
// virtual X server, OpenGL drawn by a software rasteriser): each screen
// pixel is expanded through the palette straight into the window's own
// surface along precomputed nearest-neighbour maps of the picture's rows
// and columns, and only what changed since the screen was last sent goes to
// the display again (all of it after a resize or when the window was
// uncovered).  Part of the window module; knows nothing of keys or pacing.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/backend.h"
#include "platform/display/window/window_picture.h"

namespace pc {

class WindowSurface {
public:
    WindowSurface() = default;
    WindowSurface(const WindowSurface&) = delete;
    WindowSurface& operator=(const WindowSurface&) = delete;
    ~WindowSurface();

    // Takes the window's surface and clears it to black.
    bool Start(SDL_Window* window, std::string* error);
    // Shows the screen, or nothing when it is as last sent.
    void Present(const ScreenView& screen);
    // The window was resized or uncovered: the next screen is sent whole.
    void Stale() { surfaceStale_ = true; }

private:
    bool ScreenUnchanged(const ScreenView& screen) const;
    bool ChangedArea(const ScreenView& screen, Rect* area) const;

    // The window, the picture's place on its surface, the screen row and
    // column of each of the picture's rows and columns, and the screen and
    // palette last sent to the display.
    SDL_Window* window_ = nullptr;
    SDL_Surface* staging_ = nullptr;      // 32-bit pixels for a surface of others
    bool surfaceStale_ = true;            // resized, uncovered, or never drawn
    int layoutWidth_ = 0, layoutHeight_ = 0, layoutScreenW_ = 0, layoutScreenH_ = 0;
    uint8_t layoutMode_ = 0;
    Rect layoutPlace_{0, 0, 0, 0};
    std::vector<int> rowMap_;
    std::vector<int> columnMap_;
    std::vector<uint8_t> shownPixels_;
    uint8_t shownPalette_[256][3] = {};
    int shownColours_ = -1;
    uint8_t shownMode_ = 0xFF;
};

} // namespace pc
