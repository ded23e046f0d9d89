// The PCX writer of patterngen in-process: runs and rows as bytes, the
// header, whole screens saved and decoded again, and a failing device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "patterngen/pcxwrite.h"
#include "pcxformat/pcxformat.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/testing.h"
#include "tests/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The header of every file written: 640x480, one bit in each of four planes
// of 80 bytes, and the fixed 16-colour palette.
Bytes ExpectedHeader() {
    Bytes h(128, 0);
    const uint8_t start[] = {10, 5, 1, 1, 0, 0, 0, 0, 0x7F, 0x02, 0xDF, 0x01, 0x20, 0x03, 0x58, 0x02};
    std::copy(std::begin(start), std::end(start), h.begin());
    const uint8_t palette[16][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
        {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) h[16 + 3 * i + k] = palette[i][k];
    h[65] = 4;
    h[66] = 80;
    return h;
}

// Five runs of 63 and one of 5: a row of 320 equal plane bytes.
Bytes UniformRow(uint8_t value) {
    Bytes row;
    for (int i = 0; i < 5; ++i) row.insert(row.end(), {255, value});
    row.insert(row.end(), {197, value});
    return row;
}

class PatterngenPcxWriter : public testing::Test {
protected:
    void SetUp() override {
        pc::ProgramInfo program;
        program.name = "pcxwrite_test";
        program.boundary = pc::Boundary::kKeyboardPoll;
        std::string error;
        ASSERT_TRUE(pc::PowerOnWith(program,
                                    {{"MAZEWALK_VIDEO", "headless"}}, &error))
            << error;
        int driver = pc::kGraphicsVga;
        int mode = pc::kGraphicsVgaHigh;
        pc::initgraph(&driver, &mode, "");
        ASSERT_EQ(pc::graphresult(), 0);
        pcxFile = std::tmpfile();
        ASSERT_NE(pcxFile, nullptr);
        pcxWriteError = 0;
    }
    void TearDown() override {
        if (pcxFile != nullptr) std::fclose(pcxFile);
        pcxFile = nullptr;
        pc::closegraph();
        pc::PowerOff();
    }

    // Everything written to pcxFile so far.
    static Bytes Written() {
        std::fflush(pcxFile);
        std::rewind(pcxFile);
        Bytes bytes;
        for (int c; (c = std::fgetc(pcxFile)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
        return bytes;
    }

    static void Fill(int colour) {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) pc::putpixel(x, y, colour);
    }
};

TEST_F(PatterngenPcxWriter, WriteRunAndEncodeRowBytes) {
    struct Case {
        const char* what;
        Bytes input;    // empty: a WriteRun(value, count) case instead
        uint8_t value;
        int count;
        Bytes expected;
    };
    const Case cases[] = {
        {"lone low value bare", {}, 5, 1, {5}},
        {"lone 191 bare", {}, 191, 1, {191}},
        {"lone 192 counted", {}, 192, 1, {193, 192}},
        {"run of two", {}, 5, 2, {194, 5}},
        {"longest run", {}, 0, 63, {255, 0}},
        {"320 zeros", Bytes(320, 0), 0, 0, {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 197, 0}},
        {"64 zeros: the 64th starts a new run", Bytes(64, 0), 0, 0, {255, 0, 0}},
        {"63 then 1 of a high value", Bytes(64, 200), 0, 0, {255, 200, 193, 200}},
        {"200 between two others", {1, 200, 2}, 0, 0, {1, 193, 200, 2}},
        {"pair", {5, 5}, 0, 0, {194, 5}},
        {"single", {5}, 0, 0, {5}},
        {"run ends at the last byte", {7, 9, 9, 9}, 0, 0, {7, 195, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::rewind(pcxFile);
        ASSERT_EQ(ftruncate(fileno(pcxFile), 0), 0);
        if (c.input.empty())
            WriteRun(c.value, c.count);
        else
            EncodeRow(c.input.data(), static_cast<uint16_t>(c.input.size()));
        EXPECT_EQ(Written(), c.expected);
    }
    EXPECT_EQ(pcxWriteError, 0);
}

TEST_F(PatterngenPcxWriter, UniformScreensGive5888Bytes) {
    for (int colour : {0, 15}) {
        SCOPED_TRACE(colour);
        std::rewind(pcxFile);
        ASSERT_EQ(ftruncate(fileno(pcxFile), 0), 0);
        Fill(colour);
        SaveScreenPcx();
        const Bytes file = Written();
        ASSERT_EQ(file.size(), 5888u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 128), ExpectedHeader());
        // Every row is encoded by itself: no run reaches into the next row.
        const Bytes row = UniformRow(colour == 0 ? 0 : 255);
        for (int y = 0; y < 480; ++y) {
            const auto at = file.begin() + 128 + 12 * y;
            ASSERT_EQ(Bytes(at, at + 12), row) << "row " << y;
        }
    }
    EXPECT_EQ(pcxWriteError, 0);
}

// One row of an otherwise colour-0 screen, and the bytes it encodes into.
TEST_F(PatterngenPcxWriter, PlaneLayoutOfOneRow) {
    struct Pixels {
        int from, to, colour;   // columns from..to inclusive
    };
    struct Case {
        const char* what;
        std::vector<Pixels> pixels;
        Bytes expected;
    };
    const Case cases[] = {
        {"pixel 7 of colour 1: the last bit of plane 0's first byte",
         {{7, 7, 1}},
         {1, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 196, 0}},
        {"pixel 0 of colour 8: the top bit of plane 3's first byte",
         {{0, 0, 8}},
         {255, 0, 255, 0, 255, 0, 243, 0, 128, 255, 0, 208, 0}},
        {"pixel 9 of colour 6: planes 1 and 2, byte 1, mask 64",
         {{9, 9, 6}},
         {255, 0, 210, 0, 64, 255, 0, 208, 0, 64, 255, 0, 255, 0, 224, 0}},
        {"a run of zeros from the end of plane 0 into plane 1",
         {{0, 79, 1}, {80, 559, 3}, {560, 639, 2}},
         {255, 255, 199, 255, 212, 0, 255, 255, 199, 255, 255, 0, 255, 0, 226, 0}},
    };
    const int y = 479;   // the last row, so that rowBuffer still holds it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::rewind(pcxFile);
        ASSERT_EQ(ftruncate(fileno(pcxFile), 0), 0);
        Fill(0);
        for (const Pixels& p : c.pixels)
            for (int x = p.from; x <= p.to; ++x) pc::putpixel(x, y, p.colour);
        SaveScreenPcx();
        const Bytes file = Written();
        ASSERT_EQ(file.size(), 128 + 12 * 479 + c.expected.size());
        EXPECT_EQ(Bytes(file.end() - static_cast<long>(c.expected.size()), file.end()), c.expected);
    }
    // rowBuffer holds the planes of the last row: a colour-8 pixel at x = 0
    // sets the top bit of plane 3's first byte and nothing else.
    std::rewind(pcxFile);
    ASSERT_EQ(ftruncate(fileno(pcxFile), 0), 0);
    Fill(0);
    pc::putpixel(0, y, 8);
    SaveScreenPcx();
    for (int i = 0; i < kRowBytes; ++i) EXPECT_EQ(rowBuffer[i], i == 240 ? 128 : 0) << "byte " << i;
}

// A screen of every colour in varied runs comes back pixel for pixel from
// the file, and nothing follows the last row.
TEST_F(PatterngenPcxWriter, SavedScreenDecodesToTheSamePixels) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) pc::putpixel(x, y, ((x / (1 + y % 13)) ^ (y / 7)) + x * y / 97);
    SaveScreenPcx();
    const Bytes file = Written();
    ASSERT_GT(file.size(), 128u);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 128), ExpectedHeader());

    size_t at = 128;
    bool pastEnd = false;
    for (int y = 0; y < 480; ++y) {
        uint8_t planes[320];
        pcx::DecodeRuns(planes, 320, [&]() -> uint8_t {
            if (at >= file.size()) {
                pastEnd = true;
                return 255;
            }
            return file[at++];
        });
        ASSERT_FALSE(pastEnd) << "file ends in row " << y;
        for (int x = 0; x < 640; ++x) {
            unsigned c = 0;
            for (int p = 0; p < 4; ++p)
                if (planes[80 * p + x / 8] & (0x80 >> (x % 8))) c |= 1u << p;
            ASSERT_EQ(c, pc::getpixel(x, y)) << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last row";
    EXPECT_EQ(pcxWriteError, 0);
}

// A disk that is full: every write fails.
TEST_F(PatterngenPcxWriter, FullDiskIsReported) {
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    std::fclose(pcxFile);
    pcxFile = ::fopencookie(nullptr, "wb", io);
    ASSERT_NE(pcxFile, nullptr);
    pcxName = "full.pcx";
    Fill(5);
    SaveScreenPcx();
    EXPECT_EQ(pcxWriteError, ENOSPC);
}

// A disk that is full for one write and then has room again: the write that
// failed is noticed (not only the final flush), and the file is emptied
// rather than left with a hole in the picture.
TEST_F(PatterngenPcxWriter, AWriteFailingOnceEmptiesTheFile) {
    test_support::ScratchDir scratch;
    ASSERT_TRUE(scratch.ok());
    const std::string path = scratch.File("eggcartn.pcx");
    struct Sink {
        int fd;
        int writes;
    };
    static Sink sink;
    sink = {::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 0};
    ASSERT_GE(sink.fd, 0);
    cookie_io_functions_t io{};
    io.write = [](void* cookie, const char* bytes, size_t size) -> ssize_t {
        auto* s = static_cast<Sink*>(cookie);
        if (s->writes++ == 0) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(s->fd, bytes, size);
    };
    io.close = [](void* cookie) { return ::close(static_cast<Sink*>(cookie)->fd); };
    std::fclose(pcxFile);
    pcxFile = ::fopencookie(&sink, "wb", io);
    ASSERT_NE(pcxFile, nullptr);
    pcxName = path.c_str();
    Fill(5);
    for (int x = 0; x < 640; x += 3) pc::putpixel(x, x % 480, 9);   // rows that take room
    SaveScreenPcx();
    EXPECT_EQ(pcxWriteError, ENOSPC);
    EXPECT_GT(sink.writes, 1) << "the later writes were not tried: no hole to find";
    std::fflush(pcxFile);
    EXPECT_EQ(test_support::ReadBytes(path).size(), 0u) << "the file holds what came after the failure";
}

} // namespace
