// The window's gamepads, through SDL2's game controller API: the d-pad and
// the left stick send the grey arrow keys, the right and left shoulder
// buttons keypad plus and minus, Start sends Esc, each as a PC keyboard
// sends it (window_scancodes.h): a make code when the first input that
// holds a key is pressed, its release code when the last one lets go.  The
// stick holds a direction once it leaves the dead zone by more than
// kStickPress and lets go of it once it comes back within kStickRelease
// (the gap keeps a stick resting near the edge from chattering).  A
// controller plugged in while the window is open is taken up; one that is
// pulled out lets go of what it held.  Several controllers act together.
//
// Not emulated: a PC had no gamepad on its keyboard; the other buttons, the
// right stick, the triggers and rumble do nothing.
//
// For the tests alone, MAZEWALK_WINDOW_TEST_GAMEPAD names a script for a
// virtual controller of SDL's own (SDL_JoystickAttachVirtual), played one
// line a frame boundary of the window (the first being frame 0):
//
//     FRAME attach | detach          plug the controller in, or pull it out
//     FRAME [INPUT[=VALUE] ...]      from now on these inputs are held, all
//                                    others let go (INPUT: SDL's names of
//                                    buttons, "dpup", "start", ...; VALUE:
//                                    an axis's, "leftx=-32768")
//
// The script must be a regular file of at most 1 MB, opened without
// waiting (a FIFO or /dev/zero is refused, never waited on or read without
// end).  A script or line that cannot be read is said on standard error,
// once, and none of the script is played; the variable is named in no
// user's document.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc {

class Gamepads {
public:
    static constexpr int kStickPress = 12000;
    static constexpr int kStickRelease = 8000;

    Gamepads() = default;
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's game controller subsystem (the controllers present come
    // as SDL_CONTROLLERDEVICEADDED events).  False when it cannot be
    // started: the window goes on without gamepads.
    bool Start();

    // At each frame boundary, before the events are taken: plays the test
    // script's lines for this frame.
    void Step();

    // Takes a controller's event, appending the PC key bytes it makes to
    // *keys; false for an event that is not a controller's.
    bool Take(const SDL_Event& event, std::vector<uint8_t>* keys);

private:
    // What one controller holds: a bit per input of kInputs (window_gamepad.cpp).
    struct Pad {
        SDL_GameController* controller = nullptr;
        uint32_t held = 0;
    };
    struct ScriptLine {
        long frame = 0;
        enum Kind { kAttach, kDetach, kState } kind = kState;
        std::vector<std::pair<std::string, int>> inputs;
    };

    void Changed(std::vector<uint8_t>* keys);
    bool ReadScript(const char* path);
    void Play(const ScriptLine& line);

    bool started_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
    uint32_t keysDown_ = 0;            // a bit per key of kKeys sent as held

    std::vector<ScriptLine> script_;
    size_t next_ = 0;
    long frame_ = 0;
    int virtualIndex_ = -1;
    SDL_Joystick* virtual_ = nullptr;
};

} // namespace pc
