// Inside the capture wing: what one kind of output does at each moment the
// machine drives (capture.h).  Each kind is a file of this wing, which
// defines its maker (std::unique_ptr<Output> MakeNAME(const CaptureRun&),
// nullptr when the run does not ask for it), and a line of capture.cpp's
// list; every operation does nothing unless the kind needs it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/capture.h"
#include "platform/run/settings.h"

namespace pc {

// The lines the display's own outputs say as the run goes ("screenshot
// saved as ..."): on standard error at once, after the program's name, or,
// while a display draws on the terminal that standard error may be, kept
// for the end of the run.
struct Notices {
    std::string program;
    bool keep = false;
    std::vector<std::string> kept;
    void Say(const std::string& line);
};

class Output {
public:
    virtual ~Output() = default;

    // The file an output the settings ask for will write, and how the
    // setting was given ("--record=walk.keys"), for the check that keeps
    // outputs apart and for its messages; both "" for the display's own.
    const std::string& Target() const { return target_; }
    const std::string& Label() const { return label_; }

    // Power-on: false with *error (the setting named) when it cannot be made.
    virtual bool Check(std::string* /*error*/) { return true; }
    // A display shows the screen (Capture::DisplayShown).
    virtual void DisplayShown() {}
    virtual bool Start(std::string* /*error*/) { return true; }
    virtual bool Recording() const { return false; }
    // The recording alone may write over the key script it plays.
    virtual bool MayWriteOverKeyScript() const { return false; }

    virtual void Byte(uint8_t /*byte*/) {}
    // `at`: the boundary's time in nanoseconds (ClipPace).
    virtual void Boundary(const ScreenView& /*screen*/, uint32_t /*frame*/, int64_t /*at*/,
                          const CaptureKeys& /*keys*/) {}
    virtual void EndFrame(uint32_t /*frame*/, int64_t /*ticks*/) {}
    virtual void LeavingGraphics(const ScreenView& /*screen*/, int64_t /*at*/,
                                 std::vector<std::string>* /*messages*/) {}
    virtual void Still(const ScreenView& /*screen*/) {}

    // The end: `interval` is one frame's time.  False when an output the
    // settings asked for was not written (its line in *messages).
    virtual bool Finish(bool /*normalEnd*/, int64_t /*interval*/, std::vector<std::string>* /*messages*/) {
        return true;
    }
    // True once a write has failed during the run (the status then says so).
    virtual bool Failed() const { return false; }

    void Attach(Notices* notices) { notices_ = notices; }

protected:
    Output() = default;
    Output(const Settings& settings, SettingId id)
        : target_(settings.Path(id)), label_(settings.Named(id)) {}

    // A line about this output, said as Notices says it.
    void Say(const std::string& line) const { notices_->Say(line); }

private:
    std::string target_;
    std::string label_;
    Notices* notices_ = nullptr;
};

// Writes `screen` as an indexed PNG (its palette indices, its colours)
// through a temporary file renamed over `path`.  False with *error set to a
// phrase about the file (outfile.h) when it cannot be written.
bool WritePngFile(const std::string& path, const ScreenView& screen, std::string* error);

// The first line of an output's folder check: a file is made and removed
// there now, so that a run does not go to its end for nothing.
bool ProbeOutput(const std::string& path, std::string* why);

} // namespace pc
