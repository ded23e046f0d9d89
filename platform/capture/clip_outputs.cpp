// The clips of a run: the one the settings ask for, and the numbered ones
// the display's clip key (Shift+F12) starts and stops in the picture folder.
// The clips themselves are written by gif_clip.cpp.

#include <unistd.h>

#include <cstring>

#include "platform/capture/picture_folder.h"
#include "platform/capture/private/output.h"
#include "platform/media/gif_clip.h"
#include "platform/run/printable.h"

namespace pc {
namespace {

// The clip the settings ask for: every boundary's screen in a graphics
// mode, and the screen as the program leaves it.  Nothing is made before
// the first frame.
class AskedClip : public Output {
public:
    explicit AskedClip(const CaptureRun& run)
        : Output(*run.settings, SettingId::kMovie), program_(run.program) {}

    bool Check(std::string* error) override {
        std::string why;
        if (GifClipsAvailable(&why) && ProbeOutput(Target(), &why)) return true;
        *error = Label() + ": " + why;
        return false;
    }

    bool Start(std::string*) override {
        clip_ = std::make_unique<GifClip>(Target(), program_.empty() ? Label() : program_ + ": " + Label());
        return true;
    }

    void Boundary(const ScreenView& screen, uint32_t, int64_t at, const CaptureKeys&) override {
        if (clip_ != nullptr) clip_->Frame(screen, at);
    }

    void LeavingGraphics(const ScreenView& screen, int64_t at, std::vector<std::string>*) override {
        if (clip_ != nullptr) clip_->Frame(screen, at);
    }

    bool Finish(bool, int64_t interval, std::vector<std::string>* messages) override {
        if (clip_ == nullptr) return true;
        const GifClip::End end = clip_->Finish(clip_->LastFrameNs() + interval);
        clip_.reset();
        if (end == GifClip::End::kEmpty)
            messages->push_back(Label() + ": no screen in a graphics mode; no clip written");
        return end != GifClip::End::kFailed;
    }

private:
    std::string program_;
    std::unique_ptr<GifClip> clip_;
};

// Started and ended by the display's clip key: a numbered file of the
// picture folder, like the display's stills.  A clip that cannot be written
// is reported without changing the run's status.
class KeyedClip : public Output {
public:
    explicit KeyedClip(const CaptureRun& run)
        : prefix_(run.program.empty() ? "screen" : run.program) {}

    // Loaded before the run; a failure is said when the key is pressed.
    void DisplayShown() override {
        std::string ignored;
        GifClipsAvailable(&ignored);
    }

    void Boundary(const ScreenView& screen, uint32_t, int64_t at, const CaptureKeys& keys) override {
        if (keys.clip) {
            if (clip_ != nullptr) {
                End(at);
            } else {
                Begin();
            }
        }
        if (clip_ != nullptr) clip_->Frame(screen, at);
    }

    void LeavingGraphics(const ScreenView& screen, int64_t at, std::vector<std::string>*) override {
        if (clip_ != nullptr) clip_->Frame(screen, at);
    }

    bool Finish(bool, int64_t interval, std::vector<std::string>*) override {
        if (clip_ != nullptr) End(clip_->LastFrameNs() + interval);
        return true;
    }

private:
    void Begin() {
        const std::string folder = PictureFolder();
        std::string why;
        if (!MakeFolders(folder, &why)) {
            Say("clip: " + Printable(why));
            return;
        }
        if (!GifClipsAvailable(&why)) {
            Say("clip: " + why);
            return;
        }
        const NumberedFile file = ClaimNumberedFile(folder, prefix_, ".gif");
        if (file.error != 0) {
            Say("clip " + Printable(file.path) + ": " + std::strerror(file.error));
            return;
        }
        if (file.path.empty()) {
            Say("clip: " + Printable(folder) + "/" + prefix_ + "0001.gif to " + prefix_ +
                "9999.gif all exist");
            return;
        }
        path_ = file.path;
        clip_ = std::make_unique<GifClip>(file.path, prefix_ + ": " + Printable(file.path));
        Say("recording a clip into " + Printable(file.path));
    }

    void End(int64_t at) {
        const GifClip::End end = clip_->Finish(at);
        clip_.reset();
        if (end == GifClip::End::kWritten) {
            Say("clip saved as " + Printable(path_));
            return;
        }
        ::unlink(path_.c_str());
        if (end == GifClip::End::kEmpty) Say("clip " + Printable(path_) + ": no graphics screen to save");
    }

    std::string prefix_;
    std::string path_;
    std::unique_ptr<GifClip> clip_;
};

} // namespace

std::unique_ptr<Output> MakeClip(const CaptureRun& run) {
    if (run.settings->Path(SettingId::kMovie).empty()) return nullptr;
    return std::make_unique<AskedClip>(run);
}

std::unique_ptr<Output> MakeKeyedClip(const CaptureRun& run) { return std::make_unique<KeyedClip>(run); }

} // namespace pc
