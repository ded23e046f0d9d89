// The outputs of a run, driven by the machine: see capture.h.  The list of
// their kinds is here; each kind is a file of its own.

#include "platform/capture/capture.h"

#include <cstdio>

#include "platform/capture/clip_pace.h"
#include "platform/capture/private/output.h"
#include "platform/run/outfile.h"
#include "platform/run/signal_path.h"

namespace pc {

// The makers of the kinds, each in the kind's own file.
std::unique_ptr<Output> MakeScreenshot(const CaptureRun& run);
std::unique_ptr<Output> MakeRecording(const CaptureRun& run);
std::unique_ptr<Output> MakeClip(const CaptureRun& run);
std::unique_ptr<Output> MakeStills(const CaptureRun& run);
std::unique_ptr<Output> MakeKeyedClip(const CaptureRun& run);

namespace {

// Every kind of output, in the order in which they act at each moment.
using Maker = std::unique_ptr<Output> (*)(const CaptureRun& run);
constexpr Maker kKinds[] = {MakeScreenshot, MakeRecording, MakeClip, MakeStills, MakeKeyedClip};

// A clip's pace before the display is known: headless at the default rate.
constexpr int kDefaultFps = 35;

} // namespace

void Notices::Say(const std::string& line) {
    if (keep) {
        kept.push_back(line);
    } else {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
    }
}

Capture::Capture()
    : pace_(std::make_unique<ClipPace>(false, kDefaultFps, false)), notices_(std::make_unique<Notices>()) {}
Capture::~Capture() = default;

bool Capture::Check(const CaptureRun& run, std::string* error) {
    outputs_.clear();
    notices_->program = run.program.empty() ? "screen" : run.program;
    for (Maker make : kKinds)
        if (std::unique_ptr<Output> output = make(run)) {
            output->Attach(notices_.get());
            outputs_.push_back(std::move(output));
        }
    for (const auto& output : outputs_)
        if (!output->Check(error)) return false;
    // No two outputs may write one file: the later would silently replace
    // the earlier.  Named by the later setting, with the earlier's name.
    for (size_t i = 0; i < outputs_.size(); ++i) {
        for (size_t k = i + 1; k < outputs_.size(); ++k) {
            const Output& a = *outputs_[i];
            const Output& b = *outputs_[k];
            if (a.Target().empty() || b.Target().empty() || !SameOutputFile(a.Target(), b.Target()))
                continue;
            *error = b.Label() + ": the same file as " + a.Label();
            return false;
        }
    }
    // Nor over what the run reads: the next run would read the output.
    for (const auto& output : outputs_) {
        if (output->Target().empty()) continue;
        if (!output->MayWriteOverKeyScript() && run.isKeyScript && run.isKeyScript(output->Target())) {
            *error = output->Label() + ": the same file as the key script " +
                     run.settings->Named(SettingId::kKeys);
            return false;
        }
        const std::string world = run.worldFileAt ? run.worldFileAt(output->Target()) : std::string();
        if (!world.empty()) {
            *error = output->Label() + ": the same file as " + world + " of the world being walked";
            return false;
        }
    }
    return true;
}

void Capture::DisplayShown() {
    for (const auto& output : outputs_) output->DisplayShown();
}

bool Capture::Start(std::string* error) {
    for (const auto& output : outputs_)
        if (!output->Start(error)) return false;
    return true;
}

bool Capture::Recording() const {
    for (const auto& output : outputs_)
        if (output->Recording()) return true;
    return false;
}

void Capture::SetPace(const ClipPace& pace) { *pace_ = pace; }

void Capture::KeepNotices(bool keep) { notices_->keep = keep; }

void Capture::Byte(uint8_t byte) {
    for (const auto& output : outputs_) output->Byte(byte);
}

void Capture::Boundary(const ScreenView& screen, uint32_t frame, const CaptureKeys& keys) {
    const int64_t at = pace_->At(frame);
    for (const auto& output : outputs_) output->Boundary(screen, frame, at, keys);
}

void Capture::EndFrame(uint32_t frame, int64_t ticks) {
    for (const auto& output : outputs_) output->EndFrame(frame, ticks);
}

void Capture::LeavingGraphics(const ScreenView& screen, uint32_t nextFrame,
                              std::vector<std::string>* messages) {
    const int64_t at = pace_->At(nextFrame);
    for (const auto& output : outputs_) output->LeavingGraphics(screen, at, messages);
}

void Capture::Still(const ScreenView& screen) {
    for (const auto& output : outputs_) output->Still(screen);
}

bool Capture::Finish(bool normalEnd, std::vector<std::string>* messages) {
    bool ok = true;
    for (const auto& output : outputs_) {
        if (!output->Finish(normalEnd, pace_->Interval(), messages)) ok = false;
        if (output->Failed()) ok = false;
    }
    outputs_.clear();
    messages->insert(messages->end(), notices_->kept.begin(), notices_->kept.end());
    notices_->kept.clear();
    return ok;
}

void CompleteCaptureOnSignal() { CompleteOutputsOnSignal(); }

bool ProbeOutput(const std::string& path, std::string* why) {
    OutputFile probe;
    if (!probe.Open(path, why)) return false;
    probe.Abandon();
    return true;
}

} // namespace pc
