// The stand-in PC's core: the interrupt vector table, the 8259's in-service
// bit for the keyboard, the keyboard controller's ports, the timer tick, the
// clock, and the console's kbhit and getch.
//
// Not emulated: the CPU's interrupt flag, interrupt priorities beyond the
// keyboard's in-service bit, the BIOS data area, typematic timing (a window
// resends make codes as the host repeats them), and the timer's own IRQ 0
// handler (1Ch is raised directly, once per tick).
//
// Everything runs on the program's thread.  Interrupts are raised only at
// frame boundaries and, for the timer on the real-time clock, also when a
// vector is read or set, so that ticks due before a handler was installed go
// to the handler that was in place when they fell due.
//
// Kept in files of their own: the frame boundary that ties the devices to
// the display (boundary.cpp), switching on and off (power.cpp), the choice
// of display (display_choice.cpp), the BIOS keyboard handler with its buffer
// (bios_keyboard.cpp); and in the run's wing (run/) the settings, the key
// script played and recorded, the tick source, the ending signals and the
// exit status; every output the run writes in capture/.

#include "platform/clock.h"
#include "platform/conio.h"
#include "platform/interrupts.h"
#include "platform/ports.h"
#include "platform/private/machine_state.h"
#include "platform/testing.h"

namespace pc {
namespace core {
namespace {

void BiosKeyboardHandler() { TheMachine().bios.Interrupt(); }

void BiosTickHandler() { ++TheMachine().biosTickCalls; }

} // namespace

Machine* machine = nullptr;

Machine& TheMachine() {
    if (machine == nullptr) {
        machine = new Machine;
        machine->vectors[kKeyboardVector] = BiosKeyboardHandler;
        machine->vectors[kUserTickVector] = BiosTickHandler;
    }
    return *machine;
}

// ---- interrupts ----------------------------------------------------------

void RaiseTick() {
    Machine& m = TheMachine();
    ++m.ticks.raised;
    m.inInterrupt = true;
    m.vectors[kUserTickVector]();
    m.inInterrupt = false;
}

// On the real-time clock: every tick due so far.
void RaiseDueTicks() {
    Machine& m = TheMachine();
    if (m.inInterrupt || m.ticks.CurrentMode() != TickSource::Mode::kRealTime) return;
    const int64_t due = m.ticks.Due();
    while (m.ticks.raised < due) RaiseTick();
}

void RaiseKeyboard() {
    Machine& m = TheMachine();
    if (m.inInterrupt) return;
    while (!m.pendingKeys.empty() && (m.picInService & kIrq1Bit) == 0) {
        const uint8_t byte = m.pendingKeys.front();
        m.pendingKeys.pop_front();
        m.port60 = byte;
        m.picInService |= kIrq1Bit;
        m.capture.Byte(byte);
        m.inInterrupt = true;
        m.vectors[kKeyboardVector]();
        m.inInterrupt = false;
    }
}

} // namespace core

using namespace core;

// ---- ports ---------------------------------------------------------------

uint8_t inp(uint16_t port) {
    Machine& m = TheMachine();
    switch (port) {
    case kKeyboardDataPort:
        return m.port60;
    case kSystemControlPort:
        return m.port61;
    case kVgaInputStatusPort:
        if (m.program.boundary == Boundary::kRetraceWait) FrameBoundary();
        return 0;   // never in vertical retrace
    default:
        return 0xFF;
    }
}

void outp(uint16_t port, uint8_t value) {
    Machine& m = TheMachine();
    switch (port) {
    case kSystemControlPort:
        if ((m.port61 & 0x80) != 0 && (value & 0x80) == 0) ++m.acks;
        m.port61 = value;
        break;
    case kPicCommandPort:
        if (value == kEndOfInterrupt) m.picInService &= static_cast<uint8_t>(~kIrq1Bit);
        break;
    default:
        break;
    }
}

uint32_t KeyboardAcks() { return TheMachine().acks; }

// ---- vectors -------------------------------------------------------------

Isr GetVector(uint8_t number) {
    NoticeSignal();
    RaiseDueTicks();
    return TheMachine().vectors[number];
}

void SetVector(uint8_t number, Isr handler) {
    NoticeSignal();
    RaiseDueTicks();
    TheMachine().vectors[number] = handler;
}

uint32_t BiosTickHandlerCalls() { return TheMachine().biosTickCalls; }

// ---- clock and memory ----------------------------------------------------

double FineTicks() {
    NoticeSignal();
    return TheMachine().ticks.Fine();
}

int32_t ClockTicks() {
    NoticeSignal();
    return TheMachine().ticks.Clock();
}

// ---- console -------------------------------------------------------------

int kbhit() {
    Machine& m = TheMachine();
    // Every poll is a boundary, also while the second half of a key waits.
    if (m.program.boundary == Boundary::kKeyboardPoll) {
        FrameBoundary();
    } else {
        NoticeSignal();
        RaiseDueTicks();
    }
    return m.bios.KeyWaiting() ? 1 : 0;
}

int getch() {
    Machine& m = TheMachine();
    while (!m.bios.KeyWaiting()) {
        // Nothing more can arrive headless once the script is played out.
        const bool scriptDone = m.script.Done() && m.pendingKeys.empty() &&
                                !(m.escScheduled && m.frame <= m.escFrame);
        if (m.backend == nullptr && scriptDone) return 0;
        FrameBoundary();
    }
    return m.bios.Read();
}

} // namespace pc
