// Animated GIF clips of the screen, through giflib's low-level encoder, into
// an output file that takes the clip's name when it is complete.
//
// A screen taken is held back until the next different screen arrives, so
// that its delay is known when its frame is written.  What the file shows
// so far (the canvas: indices, and the colours they were written with) is
// kept to find the rectangle of the next frame: every pixel whose index or
// colour differs from the canvas.  Outside that rectangle the canvas
// already shows the new screen's colours, so a decoder's picture is the
// screen, index for index and colour for colour.
//
// Not done: interlacing; transparent pixels for the unchanged parts of a
// rectangle (tried: on the maze's textures they cost more than they save).

#include "platform/media/gif_clip.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/media/gif_api.h"
#include "platform/run/outfile.h"
#include "platform/run/printable.h"

namespace pc {
namespace {

constexpr int64_t kNsPerCentisecond = 10'000'000;

int64_t Centiseconds(int64_t ns) { return (ns + kNsPerCentisecond / 2) / kNsPerCentisecond; }

bool IsGraphicsScreen(const ScreenView& screen) {
    return screen.width > 0 && screen.height > 0 && screen.pixels != nullptr &&
           screen.palette != nullptr && screen.colours > 0 && screen.colours <= 256;
}

// The GIF colour table size for `colours` entries: a power of two, 2..256.
int TableSize(int colours) {
    int size = 2;
    while (size < colours) size *= 2;
    return size;
}

} // namespace
// ---- one clip ------------------------------------------------------------

struct GifClip::State {
    std::string path, label;
    OutputFile out;
    const GifApi* api = nullptr;    // giflib, once the file is opened
    GifFileType* gif = nullptr;
    bool failed = false;
    uint64_t bytes = 0;
    uint32_t frames = 0;
    uint64_t lastDelayAt = 0;       // file offset of the last frame's delay
    int64_t lastDelay = 0;

    bool started = false;           // the first screen fixed the clip's size
    bool otherSizeNoted = false;
    int width = 0, height = 0, colours = 0, tableSize = 0;
    int64_t zeroNs = 0, lastNs = 0;

    bool hasPending = false;        // a screen taken, its frame not yet written
    std::vector<uint8_t> pending;
    uint8_t pendingPalette[256][3] = {};
    int64_t pendingStart = 0;       // centiseconds from the start of the clip

    bool hasCanvas = false;         // what the frames written so far show
    std::vector<uint8_t> canvas;
    uint8_t canvasPalette[256][3] = {};
    uint8_t globalPalette[256][3] = {};
    std::vector<GifByteType> row;
    bool recoloured[256] = {};      // colours of the pending screen that the canvas shows otherwise

    void Fail(const std::string& why);
    bool Open();
    bool WriteHeader();
    bool WriteFrame(int64_t delay);
    bool ShortenLastFrame(int64_t by);
    void Take(const ScreenView& screen);
    bool SameAsPending(const ScreenView& screen) const;
    bool Changed(int* left, int* top, int* right, int* bottom);
    void Close();
    std::string Failure();
};

namespace {

int WriteOut(GifFileType* gif, const GifByteType* data, int length) {
    auto* state = static_cast<GifClip::State*>(gif->UserData);
    if (length <= 0) return 0;
    if (!state->out.Write(data, static_cast<size_t>(length))) return 0;
    state->bytes += static_cast<uint64_t>(length);
    return length;
}

} // namespace

void GifClip::State::Fail(const std::string& why) {
    if (failed) return;
    failed = true;
    std::fprintf(stderr, "%s: %s\n", label.c_str(), why.c_str());
    Close();
    pending.clear();
    pending.shrink_to_fit();
    canvas.clear();
    canvas.shrink_to_fit();
    hasPending = false;
}

// What went wrong with the last giflib call: the file's first write error,
// or giflib's own.
std::string GifClip::State::Failure() {
    const char* text = gif != nullptr ? api->errorString(gif->Error) : nullptr;
    out.Fail(std::string("cannot write the file: ") + (text != nullptr ? text : "giflib failed"));
    std::string why;
    out.Commit(&why);   // fails, with the first error; the temporary file goes
    return why;
}

void GifClip::State::Close() {
    if (gif != nullptr) {
        int error = 0;
        api->closeFile(gif, &error);
        gif = nullptr;
    }
    out.Abandon();
}

bool GifClip::State::Open() {
    std::string why;
    api = LoadGifApi(&why);
    if (api == nullptr) {
        Fail(why);
        return false;
    }
    if (!out.Open(path, &why)) {
        Fail(why);
        return false;
    }
    int error = 0;
    gif = api->open(this, WriteOut, &error);
    if (gif == nullptr) {
        Fail(std::string("cannot write the file: ") + api->errorString(error));
        return false;
    }
    api->setGifVersion(gif, true);
    return true;
}

bool GifClip::State::WriteHeader() {
    GifColorType entries[256];
    for (int i = 0; i < tableSize; ++i) {
        const uint8_t* c = i < colours ? pendingPalette[i] : pendingPalette[0];
        entries[i] = {c[0], c[1], c[2]};
    }
    ColorMapObject* map = api->makeMapObject(tableSize, entries);
    if (map == nullptr) {
        Fail("cannot write the file: out of memory");
        return false;
    }
    const bool ok = api->putScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    api->freeMapObject(map);
    if (!ok) {
        Fail(Failure());
        return false;
    }
    // Loop for ever (the application extension that players read for it).
    static const GifByteType kLoop[3] = {1, 0, 0};
    if (api->putExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        api->putExtensionBlock(gif, 11, "NETSCAPE2.0") != GIF_OK ||
        api->putExtensionBlock(gif, 3, kLoop) != GIF_OK ||
        api->putExtensionTrailer(gif) != GIF_OK) {
        Fail(Failure());
        return false;
    }
    std::memcpy(globalPalette, pendingPalette, sizeof globalPalette);
    return true;
}

// The smallest rectangle holding every pixel of the pending screen whose
// index differs from the canvas or whose colour does; false when none does.
bool GifClip::State::Changed(int* left, int* top, int* right, int* bottom) {
    std::fill(std::begin(recoloured), std::end(recoloured), false);
    bool anyRecoloured = false;
    for (int k = 0; k < colours; ++k) {
        recoloured[k] = std::memcmp(pendingPalette[k], canvasPalette[k], 3) != 0;
        anyRecoloured = anyRecoloured || recoloured[k];
    }
    const size_t w = static_cast<size_t>(width);
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = pending.data() + static_cast<size_t>(y) * w;
        const uint8_t* b = canvas.data() + static_cast<size_t>(y) * w;
        if (!anyRecoloured && std::memcmp(a, b, w) == 0) continue;
        int first = 0;
        while (first < width && a[first] == b[first] && !recoloured[a[first]]) ++first;
        if (first == width) continue;
        int last = width - 1;
        while (a[last] == b[last] && !recoloured[a[last]]) --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        y1 = y;
    }
    if (y1 < 0) return false;
    *left = x0;
    *top = y0;
    *right = x1 + 1;
    *bottom = y1 + 1;
    return true;
}

bool GifClip::State::WriteFrame(int64_t delay) {
    if (gif == nullptr) {
        if (!Open() || !WriteHeader()) return false;
    }
    int left = 0, top = 0, right = width, bottom = height;
    if (hasCanvas && !Changed(&left, &top, &right, &bottom)) {
        // Replaced by a screen the canvas already shows: one unchanged pixel.
        right = 1;
        bottom = 1;
    }
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(std::min<int64_t>(delay, 65535));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    api->gcbToExtension(&control, extension);
    // Introducer, label, size, flags, then the delay.
    lastDelayAt = bytes + 4;
    lastDelay = control.DelayTime;
    if (api->putExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK) {
        Fail(Failure());
        return false;
    }
    ColorMapObject* local = nullptr;
    if (std::memcmp(pendingPalette, globalPalette, sizeof globalPalette) != 0) {
        GifColorType entries[256];
        for (int i = 0; i < tableSize; ++i) {
            const uint8_t* c = i < colours ? pendingPalette[i] : pendingPalette[0];
            entries[i] = {c[0], c[1], c[2]};
        }
        local = api->makeMapObject(tableSize, entries);
        if (local == nullptr) {
            Fail("cannot write the file: out of memory");
            return false;
        }
    }
    if (local == nullptr && gif->Image.ColorMap != nullptr) {
        // giflib 5.2.1 forgets, without freeing it, the copy it keeps of the
        // last frame's local table when the next frame has none.
        api->freeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
    const int w = right - left;
    const bool described = api->putImageDesc(gif, left, top, w, bottom - top, false, local) == GIF_OK;
    if (local != nullptr) api->freeMapObject(local);
    if (!described) {
        Fail(Failure());
        return false;
    }
    row.resize(static_cast<size_t>(w));
    for (int y = top; y < bottom; ++y) {
        const uint8_t* from = pending.data() + static_cast<size_t>(y) * width + left;
        std::memcpy(row.data(), from, row.size());
        if (api->putLine(gif, row.data(), w) != GIF_OK) {
            Fail(Failure());
            return false;
        }
        std::memcpy(canvas.data() + static_cast<size_t>(y) * width + left, from, row.size());
    }
    // The end of a frame: what is buffered goes to the file, so that a
    // failure shows while the run goes on; with the trailer after it the
    // file is a whole clip, for a signal path that cannot wait (signal_path.h).
    static const uint8_t kTrailer = ';';
    if (!out.MarkComplete(&kTrailer, 1)) {
        Fail(Failure());
        return false;
    }
    std::memcpy(canvasPalette, pendingPalette, sizeof canvasPalette);
    hasCanvas = true;
    ++frames;
    return true;
}

// Rewrites the delay of the frame written last, in place.  A file that
// cannot seek (a FIFO given as the clip) keeps it as it was.
bool GifClip::State::ShortenLastFrame(int64_t by) {
    const int64_t delay = lastDelay - by;
    const uint8_t little[2] = {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8)};
    std::FILE* file = out.Stream();
    if (!out.Flush()) {
        Fail(Failure());
        return false;
    }
    if (std::fseek(file, static_cast<long>(lastDelayAt), SEEK_SET) != 0) return true;
    errno = 0;
    if (std::fwrite(little, 1, 2, file) != 2 || std::fseek(file, 0, SEEK_END) != 0) {
        out.Fail(std::string("cannot write the file: ") + std::strerror(errno != 0 ? errno : EIO));
        Fail(Failure());
        return false;
    }
    lastDelay = delay;
    return true;
}

void GifClip::State::Take(const ScreenView& screen) {
    std::memcpy(pending.data(), screen.pixels, pending.size());
    for (int i = 0; i < colours; ++i) std::memcpy(pendingPalette[i], screen.palette[i], 3);
    hasPending = true;
}

bool GifClip::State::SameAsPending(const ScreenView& screen) const {
    if (std::memcmp(pending.data(), screen.pixels, pending.size()) != 0) return false;
    for (int i = 0; i < colours; ++i)
        if (std::memcmp(pendingPalette[i], screen.palette[i], 3) != 0) return false;
    return true;
}

GifClip::GifClip(std::string path, std::string label) : state_(std::make_unique<State>()) {
    state_->path = std::move(path);
    state_->label = std::move(label);
}

GifClip::~GifClip() { state_->Close(); }

void GifClip::Frame(const ScreenView& screen, int64_t ns) {
    State& s = *state_;
    if (s.failed || !IsGraphicsScreen(screen)) return;
    if (!s.started) {
        s.started = true;
        s.width = screen.width;
        s.height = screen.height;
        s.colours = screen.colours;
        s.tableSize = TableSize(screen.colours);
        s.zeroNs = ns;
        const size_t bytes = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
        s.pending.assign(bytes, 0);
        s.canvas.assign(bytes, 0);
    } else if (screen.width != s.width || screen.height != s.height ||
               screen.colours != s.colours) {
        if (!s.otherSizeNoted) {
            s.otherSizeNoted = true;
            std::fprintf(stderr, "%s: the screen is now %dx%d; the clip keeps to its %dx%d frames\n",
                         s.label.c_str(), screen.width, screen.height, s.width, s.height);
        }
        return;
    }
    s.lastNs = ns;
    const int64_t at = Centiseconds(ns - s.zeroNs);
    if (s.hasPending) {
        if (s.SameAsPending(screen)) return;
        if (at - s.pendingStart < kMinFrameCentiseconds) {
            s.Take(screen);   // shown too briefly: the later screen takes its place
            return;
        }
        if (!s.WriteFrame(at - s.pendingStart)) return;
    }
    s.Take(screen);
    s.pendingStart = at;
}

GifClip::End GifClip::Finish(int64_t endNs) {
    State& s = *state_;
    if (s.failed) return End::kFailed;
    if (!s.hasPending) return End::kEmpty;
    const int64_t end = Centiseconds(endNs - s.zeroNs);
    int64_t delay = end - s.pendingStart;
    if (delay < kMinFrameCentiseconds) {
        // Too short to be shown as it is: the last screen comes that much
        // earlier when the frame before can spare it, so the clip still ends
        // on time.
        const int64_t by = kMinFrameCentiseconds - delay;
        if (s.frames > 0 && s.lastDelay - by >= kMinFrameCentiseconds && !s.ShortenLastFrame(by))
            return End::kFailed;
        delay = kMinFrameCentiseconds;
    }
    if (!s.WriteFrame(delay)) return End::kFailed;
    s.hasPending = false;
    int error = 0;
    GifFileType* gif = s.gif;
    s.gif = nullptr;   // freed by the close (which writes the trailer), whatever it returns
    if (s.api->closeFile(gif, &error) != GIF_OK) {
        const char* text = s.api->errorString(error);
        s.out.Fail(std::string("cannot write the file: ") + (text != nullptr ? text : "giflib failed"));
    }
    std::string why;
    if (!s.out.Commit(&why)) {
        s.Fail(why);
        return End::kFailed;
    }
    return End::kWritten;
}

bool GifClipsAvailable(std::string* why) { return LoadGifApi(why) != nullptr; }

int64_t GifClip::LastFrameNs() const { return state_->lastNs; }
uint32_t GifClip::FramesWritten() const { return state_->frames; }
uint64_t GifClip::BytesWritten() const { return state_->bytes; }

} // namespace pc
