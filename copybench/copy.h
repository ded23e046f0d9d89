// The benchmark's copy routines: one block of 51200 bytes moved from buf1 to
// buf2 256 times over, with repeated string moves of one element width.
#pragma once

#include <cstdint>

// The source block (64000 bytes; its contents are whatever the heap holds).
extern uint8_t* buf1;
// The destination: the video memory window, later a second 64000-byte block.
extern uint8_t* buf2;

constexpr int kBlockBytes = 64000;     // size of each block
constexpr int kCopyBytes = 51200;      // bytes moved by one copy
constexpr int kFrames = 256;           // copies per run, one frame each

// Each copies the first kCopyBytes of buf1 to the first kCopyBytes of buf2,
// kFrames times, with `rep movsb`, `rep movsw` or `rep movsd` (written
// `rep movsl` in the assembler's AT&T syntax).
void CopyBytes();
void CopyWords();
void CopyDwords();
