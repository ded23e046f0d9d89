// The window's gamepads; see window_gamepad.h.

#include "platform/display/window/window_gamepad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/display/window/window_scancodes.h"

namespace pc {
namespace {

// The PC keys a gamepad sends, in the order their codes go out when several
// change at once (releases first, then presses).
constexpr SDL_Scancode kKeys[] = {SDL_SCANCODE_UP, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT,
                                  SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_PLUS,
                                  SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_ESCAPE};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
// The order must match kKeys, since Changed uses one number both as a bit and as an index there:
// kPlus is 4, and kKeys[4] is the keypad plus.
enum Key { kUp, kDown, kLeft, kRight, kPlus, kMinus, kEscape };

// The inputs of a controller that hold a key: a bit each in Pad::held.
enum Input {
    kPadUp, kPadDown, kPadLeft, kPadRight,          // the d-pad
    kStickUp, kStickDown, kStickLeft, kStickRight,  // the left stick
    kRightShoulder, kLeftShoulder, kStart,
    // Counts the inputs above it, 11 in all, so they fit the 32 bits of Pad::held. A new input
    // goes before it and needs its entry in kInputKey.
    kInputCount
};
// Indexed by Input. The d-pad and the stick share the four arrow keys, so an arrow stays down
// while either of them holds it.
constexpr Key kInputKey[kInputCount] = {kUp,    kDown, kLeft, kRight, kUp,    kDown,
                                        kLeft,  kRight, kPlus, kMinus, kEscape};

// Serves two separate numberings: bits of Input in Pad::held and bits of Key in keysDown_. Bit 4
// is kStickUp in the first and kPlus in the second, so the two masks must not be mixed.
uint32_t Bit(int input) { return 1u << input; }

// The longest test script read: a few hundred lines are all a test needs.
constexpr long kMostScriptBytes = 1 << 20;

// The input of a button, or -1 for a button that sends nothing.
int ButtonInput(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadRight;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return kRightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kLeftShoulder;
    case SDL_CONTROLLER_BUTTON_START: return kStart;
    default: return -1;
    }
}

// One half of a stick's axis, with the dead zone's two edges.
uint32_t StickHalf(uint32_t held, int input, bool beyond, bool within) {
    // Between the two edges neither test holds and the old state stays. With edges of 12000 and
    // 8000, a stick moved to 10000 from rest is not yet held, but one coming back to 10000 from
    // 13000 still is.
    if (beyond) return held | Bit(input);
    if (within) return held & ~Bit(input);
    return held;
}

} // namespace

// Handles are closed before the subsystem that owns them is shut down, and the virtual joystick is
// closed before its device is detached.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    if (virtual_ != nullptr) SDL_JoystickClose(virtual_);
    if (virtualIndex_ >= 0) SDL_JoystickDetachVirtual(virtualIndex_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepads::Start() {
    const char* script = std::getenv("MAZEWALK_WINDOW_TEST_GAMEPAD");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // Set only after the subsystem started, so that the destructor does not quit one that this
    // object never started.
    started_ = true;
    // ReadScript adds lines as it reads them, so a fault further down leaves the earlier ones in
    // script_. Clearing them keeps half a script from being played; real controllers work on
    // regardless.
    if (script != nullptr && script[0] != '\0' && !ReadScript(script)) script_.clear();
    return true;
}

namespace {

// The test script's text: a regular file of at most kMostScriptBytes,
// opened without waiting (a FIFO or a device is refused, not waited on or
// read without end).  False, after a line on standard error, when it is not
// such a file.
bool ReadScriptText(const char* path, std::string* text) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st;
    const char* fault = nullptr;
    // The checks are made on the open descriptor, not on the path, so they describe the very file
    // that is read below.
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        fault = "cannot be read";
    } else if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
    } else if (st.st_size > kMostScriptBytes) {
        fault = "longer than a test script may be";
    } else {
        char buffer[4096];
        ssize_t n;
        // The size is checked again while reading, because the file may grow after fstat. The text
        // can pass the limit by at most one buffer before the loop ends, and is then refused.
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && text->size() <= kMostScriptBytes)
            text->append(buffer, static_cast<size_t>(n));
        if (n < 0) fault = "cannot be read";
        if (text->size() > kMostScriptBytes) fault = "longer than a test script may be";
    }
    if (fd >= 0) ::close(fd);
    if (fault == nullptr) return true;
    std::fprintf(stderr, "window: gamepad script %s: %s\n", path, fault);
    return false;
}

} // namespace

bool Gamepads::ReadScript(const char* path) {
    std::string whole;
    if (!ReadScriptText(path, &whole)) return false;
    std::istringstream in(whole);
    std::string text;
    long number = 0;
    while (std::getline(in, text)) {
        ++number;
        std::istringstream words(text);
        ScriptLine line;
        std::string word;
        // Frames may repeat but not go back, which lets Step look only at the next line. A blank
        // line has no frame number and so refuses the whole script.
        if (!(words >> line.frame) || line.frame < 0 ||
            (!script_.empty() && line.frame < script_.back().frame)) {
            std::fprintf(stderr, "window: gamepad script %s:%ld: no frame in order\n", path, number);
            return false;
        }
        while (words >> word) {
            if (word == "attach" || word == "detach") {
                line.kind = word == "attach" ? ScriptLine::kAttach : ScriptLine::kDetach;
                continue;
            }
            // Without an equals sign the whole word is the name and the value stays 1, which means
            // pressed for a button. "leftx=-32768" gives the name "leftx" and the value -32768.
            const size_t eq = word.find('=');
            const std::string name = word.substr(0, eq);
            int value = 1;
            if (eq != std::string::npos) value = std::atoi(word.c_str() + eq + 1);
            if (SDL_GameControllerGetButtonFromString(name.c_str()) == SDL_CONTROLLER_BUTTON_INVALID &&
                SDL_GameControllerGetAxisFromString(name.c_str()) == SDL_CONTROLLER_AXIS_INVALID) {
                std::fprintf(stderr, "window: gamepad script %s:%ld: no input \"%s\"\n", path, number,
                             name.c_str());
                return false;
            }
            line.inputs.emplace_back(name, value);
        }
        script_.push_back(line);
    }
    return true;
}

// Plays every line of the current frame, then counts the frame. With lines for frames 0, 5 and 5,
// the first call plays one line, the next four play none and the sixth plays both others.
void Gamepads::Step() {
    while (next_ < script_.size() && script_[next_].frame == frame_) Play(script_[next_++]);
    ++frame_;
}

void Gamepads::Play(const ScriptLine& line) {
    if (line.kind == ScriptLine::kAttach && virtual_ == nullptr) {
        virtualIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                  SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        // This handle only sets the device's state. Its input comes back as SDL events through
        // Take, the same way as a real controller's.
        if (virtualIndex_ >= 0) virtual_ = SDL_JoystickOpen(virtualIndex_);
        return;
    }
    if (line.kind == ScriptLine::kDetach && virtual_ != nullptr) {
        SDL_JoystickClose(virtual_);
        virtual_ = nullptr;
        SDL_JoystickDetachVirtual(virtualIndex_);
        virtualIndex_ = -1;
        return;
    }
    // Without a virtual controller plugged in, a line of inputs has no effect.
    if (virtual_ == nullptr) return;
    // The mapping SDL gives a virtual controller: button and axis numbers
    // as the game controller API numbers them.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        // Starts as let go, so a button that the line does not name is released. An axis likewise
        // returns to 0 below.
        Uint8 down = 0;
        for (const auto& [name, value] : line.inputs)
            if (SDL_GameControllerGetButtonFromString(name.c_str()) == b) down = value != 0;
        SDL_JoystickSetVirtualButton(virtual_, b, down);
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        int position = 0;
        for (const auto& [name, value] : line.inputs)
            if (SDL_GameControllerGetAxisFromString(name.c_str()) == a) position = value;
        // Limited before the cast to 16 bits, where 40000 would otherwise turn into -25536, the
        // opposite direction.
        if (position < -32768) position = -32768;
        if (position > 32767) position = 32767;
        SDL_JoystickSetVirtualAxis(virtual_, a, static_cast<Sint16>(position));
    }
}

bool Gamepads::Take(const SDL_Event& event, std::vector<uint8_t>* keys) {
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
        // For this event `which` is a device index; the other controller events carry the instance
        // id, which is the key of pads_.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
        if (id < 0 || pads_.count(id) != 0) return true;
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        // The entry is made only once the controller is open, so pads_ holds no null handles.
        if (controller != nullptr) pads_[id].controller = controller;
        return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
        const auto pad = pads_.find(event.cdevice.which);
        if (pad != pads_.end()) {
            SDL_GameControllerClose(pad->second.controller);
            // Erased before Changed adds up the held inputs, so the keys this controller alone
            // held are released, while those another one also holds stay down.
            pads_.erase(pad);
            Changed(keys);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto pad = pads_.find(event.cbutton.which);
        const int input = ButtonInput(event.cbutton.button);
        if (pad == pads_.end() || input < 0) return true;
        if (event.cbutton.state == SDL_PRESSED) {
            pad->second.held |= Bit(input);
        } else {
            pad->second.held &= ~Bit(input);
        }
        Changed(keys);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const auto pad = pads_.find(event.caxis.which);
        if (pad == pads_.end()) return true;
        const int v = event.caxis.value;
        uint32_t& held = pad->second.held;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            // Both halves are updated from the one event. A jump from -32768 to 32767 lets go of
            // left and holds right together, and Changed then sends left's release before right's
            // press.
            held = StickHalf(held, kStickLeft, v < -kStickPress, v > -kStickRelease);
            held = StickHalf(held, kStickRight, v > kStickPress, v < kStickRelease);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            // Up is negative, as SDL gives it.
            held = StickHalf(held, kStickUp, v < -kStickPress, v > -kStickRelease);
            held = StickHalf(held, kStickDown, v > kStickPress, v < kStickRelease);
        } else {
            return true;
        }
        Changed(keys);
        return true;
    }
    default:
        return false;
    }
}

// Sends what changed in the keys all controllers together hold.
void Gamepads::Changed(std::vector<uint8_t>* keys) {
    // The keys are worked out afresh from all the controllers, so no count of holders is needed.
    // If two hold Start and one lets go, kEscape stays set and nothing is sent.
    uint32_t down = 0;
    for (const auto& [id, pad] : pads_)
        for (int input = 0; input < kInputCount; ++input)
            if ((pad.held & Bit(input)) != 0) down |= Bit(kInputKey[input]);
    for (const bool pressing : {false, true}) {
        for (int key = 0; key < kKeyCount; ++key) {
            const bool now = (down & Bit(key)) != 0;
            const bool was = (keysDown_ & Bit(key)) != 0;
            // The first pass takes keys that went up and the second those that went down. Keys
            // that did not change match in neither.
            if (now != was && now == pressing) AppendScanCodes(kKeys[key], !pressing, keys);
        }
    }
    // Stored only after both passes, since each compares with the keys as last sent.
    keysDown_ = down;
}

} // namespace pc
