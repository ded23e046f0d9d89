// The viewer's two interrupt handlers and their installation.
//
// KeyboardHandler (vector 09h) keeps the last byte from the keyboard in
// currentKey, turning the release of the six movement and scale keys into 0,
// and does not pass keystrokes on: while it is installed the BIOS sees no
// key at all (no buffer, no shift state, no Ctrl-Break).  TimerHook (vector
// 1Ch) advances faceIndex every 37 ticks and chains to the handler it found.
//
// Each handler publishes its result with one store of the final value, so
// the program never sees the 0 of a cleared release half-written or a
// faceIndex of 5.

#include "mazewalk/handlers.h"

#include <cstdint>

#include "mazewalk/mazewalk.h"
#include "platform/interrupts.h"
#include "platform/ports.h"

namespace {

constexpr int16_t kTicksPerFace = 37;

int16_t faceCountdown = kTicksPerFace;   // not reset at install
pc::Isr oldKeyboardHandler = nullptr;
pc::Isr oldTimerHandler = nullptr;

} // namespace

void KeyboardHandler() {
    uint8_t key = pc::inp(pc::kKeyboardDataPort);
    const uint8_t control = pc::inp(pc::kSystemControlPort);
    pc::outp(pc::kSystemControlPort, control | 0x80);   // acknowledge the keystroke
    pc::outp(pc::kSystemControlPort, control);
    pc::outp(pc::kPicCommandPort, pc::kEndOfInterrupt);
    switch (key) {
    case 0xCD:   // Right released
    case 0xCB:   // Left released
    case 0xC8:   // Up released
    case 0xD0:   // Down released
    case 0xCE:   // keypad plus released
    case 0xCA:   // keypad minus released
        key = 0;
        break;
    default:
        break;
    }
    currentKey = key;
}

void TimerHook() {
    if (--faceCountdown == 0) {
        int16_t next = static_cast<int16_t>(faceIndex + 1);
        if (next >= kFaces) next = 0;
        faceIndex = next;
        faceCountdown = kTicksPerFace;
    }
    oldTimerHandler();
}

void InstallKeyboardHandler() {
    oldKeyboardHandler = pc::GetVector(pc::kKeyboardVector);
    pc::SetVector(pc::kKeyboardVector, KeyboardHandler);
}

void RestoreKeyboardHandler() { pc::SetVector(pc::kKeyboardVector, oldKeyboardHandler); }

void InstallTimerHook() {
    oldTimerHandler = pc::GetVector(pc::kUserTickVector);
    pc::SetVector(pc::kUserTickVector, TimerHook);
}

void RestoreTimerHook() { pc::SetVector(pc::kUserTickVector, oldTimerHandler); }
