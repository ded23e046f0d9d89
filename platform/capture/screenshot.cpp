// The screenshot a run's settings ask for: the screen as the program leaves
// graphics mode, or as it ends in one, as an indexed PNG of the screen's
// own palette indices, written whole at that moment through a temporary
// file.  The PNG writer is loaded at power-on, as the setting is checked.
// Each time a graphics mode is left the picture is written again, so the
// file holds the last.
//
// Not done: a screenshot of a screen in text mode (there is no picture).

#include "platform/capture/private/output.h"
#include "platform/media/png.h"
#include "platform/run/outfile.h"

namespace pc {
namespace {

class Screenshot : public Output {
public:
    explicit Screenshot(const Settings& settings) : Output(settings, SettingId::kScreenshot) {}

    bool Check(std::string* error) override {
        std::string why;
        if (PngWriterAvailable(&why) && ProbeOutput(Target(), &why)) return true;
        *error = Label() + ": " + why;
        return false;
    }

    void LeavingGraphics(const ScreenView& screen, int64_t, std::vector<std::string>* messages) override {
        std::string why;
        if (WritePngFile(Target(), screen, &why)) return;
        messages->push_back(Label() + ": " + why);
        failed_ = true;
    }

    bool Failed() const override { return failed_; }

private:
    bool failed_ = false;
};

} // namespace

bool WritePngFile(const std::string& path, const ScreenView& screen, std::string* error) {
    if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) {
        *error = "there is no graphics screen to save";
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error)) return false;
    std::string why;
    if (!WriteIndexedPng(file.Stream(), screen.width, screen.height, screen.pixels, screen.palette,
                         screen.colours, &why))
        file.Fail(why);
    return file.Commit(error);
}

std::unique_ptr<Output> MakeScreenshot(const CaptureRun& run) {
    if (run.settings->Path(SettingId::kScreenshot).empty()) return nullptr;
    return std::make_unique<Screenshot>(*run.settings);
}

} // namespace pc
