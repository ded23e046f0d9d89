// Clips in a build without giflib (a web build configured without its
// source): there are none.  A clip the settings ask for is refused at
// power-on; the display's clip key does nothing.

#include "platform/capture/private/output.h"

namespace pc {
namespace {

class NoClip : public Output {
public:
    explicit NoClip(const Settings& settings) : Output(settings, SettingId::kMovie) {}

    bool Check(std::string* error) override {
        *error = Label() + ": this build makes no clips (it has no giflib)";
        return false;
    }
};

} // namespace

std::unique_ptr<Output> MakeClip(const CaptureRun& run) {
    if (run.settings->Path(SettingId::kMovie).empty()) return nullptr;
    return std::make_unique<NoClip>(*run.settings);
}

std::unique_ptr<Output> MakeKeyedClip(const CaptureRun&) { return nullptr; }

} // namespace pc
