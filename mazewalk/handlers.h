// The keyboard (09h) and timer tick (1Ch) interrupt handlers.
#pragma once

void InstallKeyboardHandler();
void RestoreKeyboardHandler();
void InstallTimerHook();
void RestoreTimerHook();

void KeyboardHandler();
void TimerHook();
