// libFuzzer target for the key-script parser: each input is a script's
// text.  A script that parses must have its frames in non-decreasing order,
// and writing its events and parsing them again must give the same events;
// a script that is refused must name its line ("line N: ...") with N within
// the text's lines.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "tests/fuzz_support.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<pc::KeyEvent> events;
    std::string error;
    if (!pc::ParseKeyScript(text, &events, &error)) {
        Check(error.rfind("line ", 0) == 0);
        const unsigned long line = std::stoul(error.substr(5));
        size_t lines = 1;
        for (char ch : text) lines += ch == '\n';
        Check(line >= 1 && line <= lines);
        return 0;
    }
    for (size_t i = 1; i < events.size(); ++i) Check(events[i - 1].frame <= events[i].frame);
    std::vector<pc::KeyEvent> again;
    std::string error2;
    Check(pc::ParseKeyScript(pc::FormatKeyScript(events), &again, &error2));
    Check(again.size() == events.size());
    for (size_t i = 0; i < events.size(); ++i)
        Check(again[i].frame == events[i].frame && again[i].byte == events[i].byte);
    return 0;
}
