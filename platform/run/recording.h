// Inside the machine: the recording of a run (MAZEWALK_RECORD), written as
// the run goes.
//
// Each frame boundary's bytes and ticks become key-script lines (at most 32
// bytes to a line, then a ticks line), flushed when the boundary ends, into
// an OutputFile: a temporary file beside the target, renamed over it when
// the run ends.  A run killed outright leaves the target as it was and the
// temporary file holding every frame that ended; a run ended from the
// signal path (rescue.h) has those frames renamed over the target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/run/outfile.h"

namespace pc {

class Recorder {
public:
    // Starts the temporary file; false with *error set when it cannot be
    // created.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return file_.IsOpen(); }

    // A byte the keyboard delivered at the boundary under way.
    void Byte(uint8_t byte) {
        if (file_.IsOpen()) bytes_.push_back(byte);
    }
    // The boundary `frame` ends, having raised `ticks` timer ticks.
    void EndFrame(uint32_t frame, int64_t ticks);

    // The run's end: renames the recording over the target (keep = true) or
    // leaves the target as it was and removes the temporary file.  False
    // with *error set when the recording could not be written.
    bool Finish(bool keep, std::string* error);

    // A signal path that cannot wait for Finish removes the temporary file
    // rather than rename it (recording over the key script: keep the script).
    void DiscardOnRescue() { file_.DiscardOnRescue(); }

    const std::string& Temporary() const { return file_.Temporary(); }

private:
    OutputFile file_;
    std::vector<uint8_t> bytes_;
};

} // namespace pc
