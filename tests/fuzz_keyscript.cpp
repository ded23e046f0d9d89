// libFuzzer target for the key-script parser (the streamed reader under
// ParseKeyScript): each input is a script's text.  A script that parses must
// have its frames in non-decreasing order and its ticks within their limit,
// and writing its bytes and ticks lines and parsing them again must give the
// same events; a script that is refused must name its line ("line N: ...")
// with N within the text's lines.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/run/keyscript.h"
#include "tests/fuzz_support.h"

using fuzz_support::Check;

namespace {

// The events back in script form as the recorder writes them: for each frame
// its bytes (in lines of bounded length), then its ticks.
std::string Format(const std::vector<pc::KeyEvent>& events, const std::vector<pc::TickEvent>& ticks) {
    std::string out;
    size_t e = 0, t = 0;
    while (e < events.size() || t < ticks.size()) {
        const bool bytesFirst = t == ticks.size() || (e < events.size() && events[e].frame <= ticks[t].frame);
        if (bytesFirst) {
            std::vector<uint8_t> bytes;
            const uint32_t frame = events[e].frame;
            for (; e < events.size() && events[e].frame == frame; ++e) bytes.push_back(events[e].byte);
            out += pc::FormatKeyLines(frame, bytes.data(), bytes.size());
        } else {
            out += pc::FormatTicksLine(ticks[t].frame, ticks[t].ticks);
            ++t;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<pc::KeyEvent> events;
    std::vector<pc::TickEvent> ticks;
    std::string error;
    if (!pc::ParseKeyScript(text, &events, &ticks, &error)) {
        Check(error.rfind("line ", 0) == 0);
        const unsigned long line = std::stoul(error.substr(5));
        size_t lines = 1;
        for (char ch : text) lines += ch == '\n';
        Check(line >= 1 && line <= lines);
        return 0;
    }
    for (size_t i = 1; i < events.size(); ++i) Check(events[i - 1].frame <= events[i].frame);
    int64_t total = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
        if (i > 0) Check(ticks[i - 1].frame <= ticks[i].frame);
        total += ticks[i].ticks;
    }
    Check(total <= pc::kKeyScriptTicksLimit);
    std::vector<pc::KeyEvent> events2;
    std::vector<pc::TickEvent> ticks2;
    std::string error2;
    Check(pc::ParseKeyScript(Format(events, ticks), &events2, &ticks2, &error2));
    Check(events2.size() == events.size() && ticks2.size() == ticks.size());
    for (size_t i = 0; i < events.size(); ++i)
        Check(events2[i].frame == events[i].frame && events2[i].byte == events[i].byte);
    for (size_t i = 0; i < ticks.size(); ++i)
        Check(ticks2[i].frame == ticks[i].frame && ticks2[i].ticks == ticks[i].ticks);
    return 0;
}
