// The streamed recording: see recording.h.

#include "platform/run/recording.h"

#include "platform/run/keyscript.h"

namespace pc {
bool Recorder::Open(const std::string& path, std::string* error) {
    bytes_.clear();
    if (!file_.Open(path, error)) return false;
    file_.MarkComplete();   // an empty recording is a whole one
    return true;
}

void Recorder::EndFrame(uint32_t frame, int64_t ticks) {
    if (!file_.IsOpen()) return;
    if (bytes_.empty() && ticks == 0) return;
    std::string lines = FormatKeyLines(frame, bytes_.data(), bytes_.size());
    if (ticks > 0) lines += FormatTicksLine(frame, ticks);
    bytes_.clear();
    file_.Write(lines);
    file_.MarkComplete();   // flushed: every frame so far, in whole lines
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
