// The streamed recording: see recording.h.

#include "platform/run/recording.h"

#include <algorithm>

#include "platform/run/keyscript.h"

namespace pc {
namespace {

constexpr size_t kBytesPerLine = 32;

} // namespace

bool Recorder::Open(const std::string& path, std::string* error) {
    bytes_.clear();
    return file_.Open(path, error);
}

void Recorder::EndFrame(uint32_t frame, int64_t ticks) {
    if (!file_.IsOpen()) return;
    if (bytes_.empty() && ticks == 0) return;
    std::string lines;
    for (size_t at = 0; at < bytes_.size(); at += kBytesPerLine)
        lines += FormatKeyLine(frame, bytes_.data() + at, std::min(kBytesPerLine, bytes_.size() - at));
    if (ticks > 0) lines += FormatTicksLine(frame, ticks);
    bytes_.clear();
    file_.Write(lines);
    file_.Flush();
}

bool Recorder::Finish(bool keep, std::string* error) {
    if (!file_.IsOpen()) return true;
    if (!keep) {
        file_.Abandon();
        return true;
    }
    return file_.Commit(error);
}

} // namespace pc
