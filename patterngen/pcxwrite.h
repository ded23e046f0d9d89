// The pattern picture's output file: the screen saved as a 640x480,
// 16-colour PCX picture in four bit planes, run-length encoded row by row.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "pcxformat/pcxformat.h"

// The output stream, opened by OpenPcxOutput and never closed here: the
// program's exit flushes and closes it.
extern std::FILE* pcxFile;

// The file name given to OpenPcxOutput, for messages.
extern const char* pcxName;

// 0 while every byte reached the file; otherwise the errno of the first
// write (or the final flush) that failed.  Once set, SaveScreenPcx writes
// no further rows.
extern int pcxWriteError;

// The 128 header bytes written at the start of the file.
extern const std::array<uint8_t, pcx::kHeaderBytes> pcxHeader;

// Bit of pixel x within its plane byte: entry x mod 8, leftmost pixel in the
// most significant bit.
extern const int16_t bitMask[8];

constexpr int kPlaneBytes = 80;                  // one plane of one row
constexpr int kPlanes = 4;
constexpr int kRowBytes = kPlaneBytes * kPlanes; // 320

// The four planes of one row, plane p in bytes 80p to 80p + 79.
extern uint8_t rowBuffer[kRowBytes];

// Opens name for writing in untranslated mode, creating or emptying it.  On
// failure prints "Can't open output PCX file '<name>'." and exits with
// status 1.
void OpenPcxOutput(const char* name);

// Writes the header and the 480 rows read back with getpixel; the graphics
// mode must still be active.  Ends with a flush; a failed write leaves
// pcxWriteError set and the file empty (pcxFile then an empty stream).
void SaveScreenPcx();

// Writes the run-length code of length bytes, runs never reaching past them.
void EncodeRow(const uint8_t* data, uint16_t length);

// Writes one run of count (1 to 63) copies of value.
void WriteRun(uint8_t value, int count);
