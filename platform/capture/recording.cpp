// The recording a run's settings ask for, written as the run goes: every
// byte the keyboard delivered, with its frame boundary, and the timer ticks
// each boundary raised, as key-script lines that replay the run exactly.
//
// Each boundary's bytes and ticks become lines (at most 32 bytes to a
// line, then a ticks line), flushed when the boundary ends, into an output
// file: a temporary file beside the target, renamed over it when the run
// ends.  A run killed outright leaves the target as it was and the
// temporary file holding every frame that ended; a run ended from the
// signal path (run/signal_path.h) has those frames renamed over the
// target.  A recording over the key script the run plays keeps the script
// as it was unless the run ends normally.

#include <string>
#include <vector>

#include "platform/capture/private/output.h"
#include "platform/run/keyscript.h"
#include "platform/run/outfile.h"

namespace pc {
namespace {

class Recorder : public Output {
public:
    explicit Recorder(const CaptureRun& run)
        : Output(*run.settings, SettingId::kRecord), isKeyScript_(run.isKeyScript) {}

    bool Check(std::string* error) override {
        std::string why;
        if (ProbeOutput(Target(), &why)) return true;
        *error = Label() + ": " + why;
        return false;
    }

    bool Start(std::string* error) override {
        std::string why;
        if (!file_.Open(Target(), &why)) {
            *error = Label() + ": " + why;
            return false;
        }
        file_.MarkComplete();   // an empty recording is a whole one
        overScript_ = isKeyScript_ && isKeyScript_(Target());
        if (overScript_) file_.DiscardOnSignal();
        return true;
    }

    bool Recording() const override { return file_.IsOpen(); }
    bool MayWriteOverKeyScript() const override { return true; }

    void Byte(uint8_t byte) override {
        if (file_.IsOpen()) bytes_.push_back(byte);
    }

    void EndFrame(uint32_t frame, int64_t ticks) override {
        if (!file_.IsOpen() || (bytes_.empty() && ticks == 0)) return;
        std::string lines = FormatKeyLines(frame, bytes_.data(), bytes_.size());
        if (ticks > 0) lines += FormatTicksLine(frame, ticks);
        bytes_.clear();
        file_.Write(lines);
        file_.MarkComplete();   // flushed: every frame so far, in whole lines
    }

    bool Finish(bool normalEnd, int64_t, std::vector<std::string>* messages) override {
        if (!file_.IsOpen()) return true;
        if (!normalEnd && overScript_) {
            file_.Abandon();
            return true;
        }
        std::string why;
        if (file_.Commit(&why)) return true;
        messages->push_back(Label() + ": " + why);
        return false;
    }

private:
    std::function<bool(const std::string&)> isKeyScript_;
    OutputFile file_;
    std::vector<uint8_t> bytes_;
    bool overScript_ = false;
};

} // namespace

std::unique_ptr<Output> MakeRecording(const CaptureRun& run) {
    if (run.settings->Path(SettingId::kRecord).empty()) return nullptr;
    return std::make_unique<Recorder>(run);
}

} // namespace pc
