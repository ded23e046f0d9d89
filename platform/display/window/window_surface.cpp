// The window drawn without a renderer: see window_surface.h.

#include "platform/display/window/window_surface.h"

#include <algorithm>
#include <cstring>

namespace pc {

// Turns a screen of palette indices into pixels on an SDL window's surface, sending as little as
// it can. Start must succeed first, since it stores the window that Present draws in. Present
// compares the screen with the copy kept from the last send, rebuilds the layout and its maps if a
// size or the mode changed, expands the affected rows and columns through the palette, sends them
// and then renews the copy. The 32-bit staging surface is the only SDL object owned and freed
// here; the window's surface belongs to SDL.
WindowSurface::~WindowSurface() {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

// Drawing without a renderer: the window's own surface, sent to the display
// by the video driver (on X, a shared-memory image), not through OpenGL.
bool WindowSurface::Start(SDL_Window* window, std::string* error) {
    window_ = window;
    // Must come before the first SDL_GetWindowSurface, because SDL reads the hint when it creates
    // the window's framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        *error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    SDL_StopTextInput();
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
    return true;
}

bool WindowSurface::ScreenUnchanged(const ScreenView& screen) const {
    if (screen.mode != shownMode_ || screen.colours != shownColours_) return false;
    const size_t bytes = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);
    if (screen.pixels == nullptr || bytes == 0) return true;
    // The size is compared first, so that memcmp never reads past the end of the stored copy.
    if (shownPixels_.size() != bytes || std::memcmp(shownPixels_.data(), screen.pixels, bytes) != 0)
        return false;
    // Only the entries in use count, at 3 bytes each: with 16 colours, 48 bytes are compared.
    return std::memcmp(shownPalette_, screen.palette,
                       static_cast<size_t>(screen.colours) * sizeof shownPalette_[0]) == 0;
}

// The rectangle of the screen that differs from the one last sent, when
// only pixels changed (same mode, same palette); false when all of it must
// be drawn again.
bool WindowSurface::ChangedArea(const ScreenView& screen, Rect* area) const {
    if (screen.mode != shownMode_ || screen.colours != shownColours_ || screen.pixels == nullptr)
        return false;
    const size_t width = static_cast<size_t>(screen.width);
    if (shownPixels_.size() != width * static_cast<size_t>(screen.height)) return false;
    if (std::memcmp(shownPalette_, screen.palette,
                    static_cast<size_t>(screen.colours) * sizeof shownPalette_[0]) != 0)
        return false;
    // These start values are an empty range: left lies past the last column and right before the
    // first, so the first differing row sets both.
    int top = -1, bottom = -1, left = screen.width, right = -1;
    for (int y = 0; y < screen.height; ++y) {
        const uint8_t* now = screen.pixels + static_cast<size_t>(y) * width;
        const uint8_t* was = shownPixels_.data() + static_cast<size_t>(y) * width;
        if (std::memcmp(now, was, width) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x = 0;
        while (x < left && now[x] == was[x]) ++x;
        // Each scan stops at the bound found so far, so a row can only widen the range. If one row
        // differs at columns 5 and 9 and the next only at 7, left stays 5, right stays 9 and the
        // width is 5.
        left = std::min(left, x);
        x = screen.width - 1;
        while (x > right && now[x] == was[x]) --x;
        right = std::max(right, x);
    }
    *area = top < 0 ? Rect{0, 0, 0, 0} : Rect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

void WindowSurface::Present(const ScreenView& screen) {
    if (!surfaceStale_ && ScreenUnchanged(screen)) return;
    // Fetched anew on each call, because a resize invalidates the pointer SDL gave before.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // The stale flag and the stored copy are left as they were, so the next call tries again.
    if (surface == nullptr) return;
    const bool picture = screen.width > 0 && screen.height > 0 && screen.pixels != nullptr;
    const bool mode13h = screen.mode == 0x13;
    // A new size of window or screen: a new place and new maps, on black.
    if (surfaceStale_ || surface->w != layoutWidth_ || surface->h != layoutHeight_ ||
        screen.width != layoutScreenW_ || screen.height != layoutScreenH_ ||
        screen.mode != layoutMode_) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        layoutWidth_ = surface->w;
        layoutHeight_ = surface->h;
        layoutScreenW_ = screen.width;
        layoutScreenH_ = screen.height;
        layoutMode_ = screen.mode;
        if (picture) {
            // Mode 13h is placed by its logical size, while the maps below divide by the real
            // screen size; the picture is stretched to that shape.
            const int lw = mode13h ? kLogical13hWidth : screen.width;
            const int lh = mode13h ? kLogical13hHeight : screen.height;
            layoutPlace_ = PlaceInWindow(std::max(surface->w, 1), std::max(surface->h, 1), lw, lh);
            // Keeps the picture within the surface, as the drawing below writes pixels without
            // clipping. The result may be zero or less, hence the later tests of p.w and p.h.
            layoutPlace_.w = std::min(layoutPlace_.w, surface->w - layoutPlace_.x);
            layoutPlace_.h = std::min(layoutPlace_.h, surface->h - layoutPlace_.y);
            // Each row and column of the picture shows the screen pixel
            // under its centre.
            const Rect& p = layoutPlace_;
            rowMap_.resize(static_cast<size_t>(std::max(p.h, 0)));
            for (int y = 0; y < p.h; ++y)
                rowMap_[static_cast<size_t>(y)] = static_cast<int>(
                    (2 * static_cast<int64_t>(y) + 1) * screen.height / (2 * static_cast<int64_t>(p.h)));
            columnMap_.resize(static_cast<size_t>(std::max(p.w, 0)));
            for (int x = 0; x < p.w; ++x)
                columnMap_[static_cast<size_t>(x)] = static_cast<int>(
                    (2 * static_cast<int64_t>(x) + 1) * screen.width / (2 * static_cast<int64_t>(p.w)));
        } else {
            layoutPlace_ = {0, 0, 0, 0};
        }
    }
    // Only the part of the picture that shows changed screen pixels is
    // drawn and sent again, when nothing else changed.
    const Rect& p = layoutPlace_;
    int firstRow = 0, endRow = p.h, firstColumn = 0, endColumn = p.w;
    bool whole = true;
    Rect area{0, 0, 0, 0};
    if (!surfaceStale_ && picture && p.w > 0 && p.h > 0 && ChangedArea(screen, &area)) {
        whole = false;
        // Finds the lines whose screen row lies in the changed area. In the 200 on 480 case, a
        // change in row 1 alone gives firstRow 2 and endRow 5, the end being exclusive.
        firstRow = static_cast<int>(std::lower_bound(rowMap_.begin(), rowMap_.end(), area.y) - rowMap_.begin());
        endRow = static_cast<int>(std::lower_bound(rowMap_.begin(), rowMap_.end(), area.y + area.h) - rowMap_.begin());
        firstColumn = static_cast<int>(std::lower_bound(columnMap_.begin(), columnMap_.end(), area.x) - columnMap_.begin());
        endColumn = static_cast<int>(std::lower_bound(columnMap_.begin(), columnMap_.end(), area.x + area.w) - columnMap_.begin());
    }
    // A surface of other than 32-bit pixels is drawn through a 32-bit one
    // of the same size, which SDL converts.
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
        if (staging_ == nullptr || staging_->w != surface->w || staging_->h != surface->h) {
            if (staging_ != nullptr) SDL_FreeSurface(staging_);
            // Four bytes a pixel, as the uint32_t writes below require.
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
        }
        target = staging_;
    }
    if (target != nullptr && picture && p.w > 0 && p.h > 0 && firstRow < endRow && firstColumn < endColumn) {
        // Indices beyond the palette's colours show black.
        uint32_t colour[256];
        // All 256 entries are filled, so every possible pixel byte has one. They are mapped for
        // the target's format, which may differ from the window's.
        for (int i = 0; i < 256; ++i) {
            const uint8_t* c = i < screen.colours ? screen.palette[i] : nullptr;
            colour[i] = c != nullptr ? SDL_MapRGB(target->format, c[0], c[1], c[2])
                                     : SDL_MapRGB(target->format, 0, 0, 0);
        }
        // A surface that needs locking has valid pixels only until it is unlocked, and it must be
        // unlocked before the blit.
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        const size_t pitch = static_cast<size_t>(target->pitch);
        uint8_t* base = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(p.y) * pitch +
                        static_cast<size_t>(p.x + firstColumn) * 4;
        const int* columns = columnMap_.data() + firstColumn;
        const int count = endColumn - firstColumn;
        // Matches no row, so the first line drawn is expanded from the screen and not copied from
        // a line outside the redrawn part.
        int previous = -1;
        for (int y = firstRow; y < endRow; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * pitch);
            const int row = rowMap_[static_cast<size_t>(y)];
            if (row == previous) {      // the same screen row as the line above
                std::memcpy(out, base + static_cast<size_t>(y - 1) * pitch, static_cast<size_t>(count) * 4);
                continue;
            }
            previous = row;
            const uint8_t* in = screen.pixels + static_cast<size_t>(row) * static_cast<size_t>(screen.width);
            for (int x = 0; x < count; ++x) out[x] = colour[in[columns[x]]];
        }
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (target != surface) {
            SDL_Rect drawn{p.x + firstColumn, p.y + firstRow, endColumn - firstColumn, endRow - firstRow};
            // SDL writes the clipped rectangle back into the destination argument, so it gets its
            // own copy.
            SDL_Rect to = drawn;
            SDL_BlitSurface(target, &drawn, surface, &to);
        }
    }
    if (whole) {
        // Sends the black borders along with the picture.
        SDL_UpdateWindowSurface(window_);
    } else if (firstRow < endRow && firstColumn < endColumn) {
        const SDL_Rect sent{p.x + firstColumn, p.y + firstRow, endColumn - firstColumn, endRow - firstRow};
        SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
    }
    surfaceStale_ = false;
    shownMode_ = screen.mode;
    shownColours_ = screen.colours;
    // Zero without a picture, so that the assignment below empties the copy and reads nothing
    // through a null pointer.
    const size_t bytes = picture ? static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) : 0;
    shownPixels_.assign(screen.pixels, screen.pixels + bytes);
    // Keeps the copy within the 256 entries of shownPalette_.
    if (screen.colours > 0 && screen.colours <= 256)
        std::memcpy(shownPalette_, screen.palette, static_cast<size_t>(screen.colours) * sizeof shownPalette_[0]);
}

} // namespace pc
