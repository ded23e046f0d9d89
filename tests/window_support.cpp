// Helpers of the window tests; see window_support.h.

#include "tests/window_support.h"

// gtest before Xlib, whose macros (None, Bool, ...) would break it.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

namespace wintest {

using Clock = std::chrono::steady_clock;

// The steady clock keeps changes to the system time from stretching or cutting the timeouts of
// FindWindow and CaptureSettled.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Env VideoEnv(const char* video, std::vector<std::pair<std::string, std::string>> settings) {
    Env env;
    env.set = std::move(settings);
    env.set.emplace_back("MAZEWALK_VIDEO", video);
    return env;
}

// ---- images -----------------------------------------------------------------

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    png_image png;
    // libpng's simplified API needs the struct zeroed and its version set before the first read
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = path + ": " + png.message;
        return false;
    }
    // The header is read by now. The format must be set before PNG_IMAGE_SIZE, which depends on
    // it, and makes libpng convert indexed, grey or 16-bit files to three bytes a pixel.
    png.format = PNG_FORMAT_RGB;
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    // A row stride of 0 means tightly packed rows, as Image::At expects. Without a background
    // colour, transparent pixels are blended onto the buffer, which was zeroed and so counts as
    // black.
    if (png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) == 0) {
        *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

Image Png(const std::string& path) {
    Image image;
    std::string error;
    // EXPECT rather than ASSERT, whose bare return does not compile in a function with a result.
    // After a failure the test goes on, with a 0x0 image if the file could not be opened.
    EXPECT_TRUE(ReadPng(path, &image, &error)) << error;
    return image;
}

Rect LitBounds(const Image& image, int threshold) {
    // The bounds start inverted, so the first lit pixel sets all four and x1 stays -1 only when
    // there is none. A single lit pixel at (5, 7) gives {5, 7, 1, 1}.
    int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            if (p[0] > threshold || p[1] > threshold || p[2] > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

double Agreement(const Image& capture, const Rect& place, const Image& screen, int tolerance,
                 const Rect& skip) {
    size_t counted = 0, agreeing = 0;
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (x >= skip.x && x < skip.x + skip.w && y >= skip.y && y < skip.y + skip.h) continue;
            ++counted;
            // Centre of the screen pixel's area in the capture.
            const int cx = place.x + static_cast<int>((2 * x + 1) * static_cast<int64_t>(place.w) /
                                                      (2 * screen.width));
            // Doubling both sides finds the half-pixel centre in integers. With 200 rows shown
            // over 720, row 0 lands at 720 / 400 = 1 and row 1 at 3 * 720 / 400 = 5, each inside
            // its band of 3.6 capture rows.
            const int cy = place.y + static_cast<int>((2 * y + 1) * static_cast<int64_t>(place.h) /
                                                      (2 * screen.height));
            // The pixel is already counted, so one that falls outside the capture lowers the
            // result instead of being ignored.
            if (cx < 0 || cy < 0 || cx >= capture.width || cy >= capture.height) continue;
            const uint8_t* a = capture.At(cx, cy);
            const uint8_t* b = screen.At(x, y);
            bool close = true;
            for (int k = 0; k < 3; ++k) close = close && std::abs(a[k] - b[k]) <= tolerance;
            if (close) ++agreeing;
        }
    }
    // With nothing to compare the result is 0, so a minimum demanded by a test fails rather than
    // meeting a NaN.
    return counted == 0 ? 0.0 : static_cast<double>(agreeing) / static_cast<double>(counted);
}

bool BlackOutside(const Image& capture, const Rect& place) {
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            if (x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h)
                continue;
            const uint8_t* p = capture.At(x, y);
            if (p[0] != 0 || p[1] != 0 || p[2] != 0) return false;
        }
    }
    return true;
}

// ---- output -----------------------------------------------------------------

std::string OutputLine(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == name) return "";
        // The space after the name keeps a longer name with the same beginning from matching. For
        // "frames", the line "frames 26" gives "26"; the first matching line wins.
        if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
    }
    return "";
}

// ---- the X server -----------------------------------------------------------

namespace {

// Runs a command line; returns its standard output, *status its exit status.
// An X server under heavy load now and then refuses a connection that it
// takes a moment later: a command that failed because it could not open the
// display (and so did nothing) is run again, a few times.
std::string Shell(const std::string& command, int* status = nullptr) {
    test_support::ProcessResult r;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        r = test_support::Shell(command);
        // The refusal is recognised by its message in the output, so callers must add 2>&1 for a
        // retry to happen. Other failures are not repeated, because the command may already have
        // acted, for example by sending keys.
        const bool refused = r.status != 0 && (r.out.find("open display") != std::string::npos ||
                                               r.out.find("unable to open X server") != std::string::npos);
        if (!refused) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25 << attempt));
    }
    if (status != nullptr) *status = r.status;
    return r.out;
}

} // namespace

namespace {

// XOpenDisplay, tried again a few times when a busy server refuses it.
Display* OpenDisplay() {
    for (int attempt = 1;; ++attempt) {
        Display* display = XOpenDisplay(nullptr);
        // The waits double from 50 to 800 ms, about 1.5 seconds in all, before the sixth refusal
        // is returned as null.
        if (display != nullptr || attempt == 6) return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(25 << attempt));
    }
}

} // namespace

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    // Only the variable is looked at; no connection is tried.
    return display != nullptr && display[0] != '\0';
}

std::string MissingXTool() {
    for (const char* tool : {"xdotool", "import"}) {
        int status = 0;
        Shell(std::string("command -v ") + tool + " >/dev/null 2>&1", &status);
        if (status != 0) return tool;
    }
    return "";
}

unsigned long FindWindow(Child& child, double seconds) {
    const auto start = Clock::now();
    while (child.Running() && SecondsSince(start) < seconds) {
        const std::string ids =
            Shell("xdotool search --onlyvisible --pid " + std::to_string(child.pid()) +
                  " 2>&1");
        // strtoul takes the first id listed and gives 0 for empty output or an error message,
        // which means another try. No X window has the id 0.
        const unsigned long id = std::strtoul(ids.c_str(), nullptr, 10);
        if (id != 0) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

bool CaptureWindow(unsigned long window, const std::string& path, Image* image) {
    int status = 0;
    Shell("timeout 20 import -window " + std::to_string(window) + " png:" + path + " 2>&1",
          &status);
    std::string error;
    // The PNG is read only if import succeeded, so a file left by an earlier capture is not taken
    // for a new one.
    return status == 0 && ReadPng(path, image, &error);
}

bool CaptureSettled(unsigned long window, const std::string& path, int width, int height,
                    Image* image, double seconds) {
    const auto start = Clock::now();
    Image previous;
    // The time is checked only between captures, so a slow import can overrun the limit.
    while (SecondsSince(start) < seconds) {
        Image now;
        // A resize takes effect some time after it is requested. The size test drops captures from
        // before it, and the LitBounds test drops a window not yet painted.
        if (CaptureWindow(window, path, &now) && now.width == width && now.height == height &&
            LitBounds(now, 0).w > 0) {
            // The first fitting capture cannot match, as previous is still empty. Equal bytes and
            // width imply equal height.
            if (now.rgb == previous.rgb && now.width == previous.width) {
                *image = std::move(now);
                return true;
            }
            previous = std::move(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return false;
}

bool SendKeys(unsigned long window, const std::string& words) {
    int status = 0;
    // The key words name no window, so the keys go to whichever has the focus; --sync waits for
    // the focus first. Any sleep words count towards the 20 seconds.
    const std::string said =
        Shell("timeout 20 xdotool windowfocus --sync " + std::to_string(window) + " " + words + " 2>&1",
              &status);
    if (status != 0) std::fprintf(stderr, "xdotool (status %d): %s\n", status, said.c_str());
    return status == 0;
}

bool ResizeWindow(unsigned long window, int width, int height) {
    int status = 0;
    // At the screen's corner, so that all of it can be captured.
    Shell("timeout 20 xdotool windowmove " + std::to_string(window) + " 0 0 windowsize " +
              std::to_string(window) + " " + std::to_string(width) + " " +
              std::to_string(height) + " 2>&1",
          &status);
    // Success means the requests were made, not that the window has its new size; CaptureSettled
    // waits for that.
    return status == 0;
}

bool RequestClose(unsigned long window) {
    Display* display = OpenDisplay();
    if (display == nullptr) return false;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    // Format 32 marks the data as 32-bit items, which Xlib holds in longs.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The result says only that the event could be sent, so callers still have to wait for
    // the program to end.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent != 0;
}

bool WindowManagerRuns() {
    Display* display = OpenDisplay();
    if (display == nullptr) return false;
    bool found = false;
    // True means the atom is not created if missing; no atom means that nobody has set the
    // property on this server.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1,
                                              False, AnyPropertyType, &type, &format, &items,
                                              &left, &data);
        // A missing property also returns Success, with no items, so the item count decides.
        found = status == Success && data != nullptr && items > 0;
        if (data != nullptr) XFree(data);
    }
    XCloseDisplay(display);
    return found;
}

} // namespace wintest
