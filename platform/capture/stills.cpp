// The display's stills: F12 writes the screen as it is shown into a
// numbered PNG of the picture folder (picture_folder.h) and says where, on
// standard error.  A still that cannot be written is reported without
// changing the run's status, and leaves no file behind.  The PNG writer is
// loaded as the display is shown, before the run.

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/capture/picture_folder.h"
#include "platform/capture/private/output.h"
#include "platform/media/png.h"
#include "platform/run/printable.h"

namespace pc {
namespace {

class Stills : public Output {
public:
    explicit Stills(const CaptureRun& run) : prefix_(run.program.empty() ? "screen" : run.program) {}

    // Loaded before the run; a failure is said when the key is pressed.
    void DisplayShown() override {
        std::string ignored;
        PngWriterAvailable(&ignored);
    }

    void Boundary(const ScreenView& screen, uint32_t, int64_t, const CaptureKeys& keys) override {
        if (keys.still) Still(screen);
    }

    void Still(const ScreenView& screen) override {
        if (screen.width <= 0 || screen.height <= 0 || screen.pixels == nullptr) {
            Say("no graphics screen to save");
            return;
        }
        const std::string folder = PictureFolder();
        std::string why;
        if (!MakeFolders(folder, &why)) {
            Say("screenshot: " + Printable(why));
            return;
        }
        const NumberedFile file = ClaimNumberedFile(folder, prefix_, ".png");
        if (file.error != 0) {
            Say("screenshot " + Printable(file.path) + ": " + std::strerror(file.error));
            return;
        }
        if (file.path.empty()) {
            Say("screenshot: " + Printable(folder) + "/" + prefix_ + "0001.png to " + prefix_ +
                "9999.png all exist");
            return;
        }
        if (WritePngFile(file.path, screen, &why)) {
            Say("screenshot saved as " + Printable(file.path));
            return;
        }
        ::unlink(file.path.c_str());   // the number claimed, nothing in it
        Say("screenshot " + Printable(file.path) + ": " + why);
    }

private:
    std::string prefix_;
};

} // namespace

std::unique_ptr<Output> MakeStills(const CaptureRun& run) { return std::make_unique<Stills>(run); }

} // namespace pc
