// patterngen run end to end in a directory of its own: the pixels drawn for
// each kind of argument (through the screenshot), the bytes of eggcartn.pcx
// decoded again, the key abort, the failures with their messages and exit
// status, and the file as common image tools read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::ReadBytes;
using Outcome = test_support::ProcessResult;

// Starts the built patterngen as a separate process in a fresh scratch directory and judges it
// only by what it leaves behind: exit status, text, screenshot and eggcartn.pcx. RunPatterngen
// does the launching; Screen reads the screenshot and DecodePcx unpacks the picture file with a
// decoder of its own. DrawnScreen requires the two to agree, so tests built on it need to inspect
// only the screen. The tests share no files, since each run of the program gets its own Scratch.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const std::string kProgram = std::string(MAZEWALK_BIN_DIR) + "/patterngen";
const std::string kDoneMessage = "Output in 'eggcartn.pcx'.\n";

// A scratch directory: the program runs in work/, its key script and
// screenshot lie beside it.
struct Scratch {
    // Must stay declared before root: members are initialised in declaration order, and root's
    // initialiser calls dir.path().
    test_support::ScratchDir dir;
    fs::path root = dir.path();
    Scratch() {
        // ADD_FAILURE, because the ASSERT macros return from the function and cannot be used in a
        // constructor. The test body therefore still runs after this failure.
        if (!dir.ok()) ADD_FAILURE() << "no scratch directory under " << fs::temp_directory_path();
        else fs::create_directory(root / "work");
    }
    fs::path work() const { return root / "work"; }
    fs::path output() const { return work() / "eggcartn.pcx"; }
    fs::path shot() const { return root / "shot.png"; }
};

struct Options {
    std::vector<std::string> args;
    std::string keys;             // key script text; empty: none
    std::string video = "headless";
    bool noDisplay = false;       // no display variables in the environment
    int64_t fileSizeLimit = -1;   // bytes a file may hold (a disk that fills), -1: no limit
};

// WithArgs, WithKeys and WindowWithoutDisplay each start from the default Options and change only
// what their test is about, so everything else stays headless and without keys.
Options WithArgs(const std::vector<std::string>& args) {
    Options o;
    o.args = args;
    return o;
}

Options WithKeys(const std::string& keys) {
    Options o;
    o.keys = keys;
    return o;
}

Options WindowWithoutDisplay() {
    Options o;
    o.video = "window";
    o.noDisplay = true;
    return o;
}

// Runs patterngen in scratch.work() with the machine's settings replaced by
// ours; the screenshot goes to scratch.shot().
Outcome RunPatterngen(const Scratch& scratch, const Options& options = Options()) {
    test_support::Env env;
    env.set = {{"MAZEWALK_VIDEO", options.video}, {"MAZEWALK_SCREENSHOT", scratch.shot().string()}};
    if (!options.keys.empty()) {
        const fs::path keys = scratch.root / "keys.txt";
        test_support::WriteFile(keys, options.keys);
        env.set.emplace_back("MAZEWALK_KEYS", keys.string());
    }
    if (options.noDisplay) env.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    env.fileSizeLimit = options.fileSizeLimit;
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    return test_support::RunProgram(argv, env, scratch.work());
}

// Reads an 8-bit indexed PNG (the screenshot).
std::optional<test_support::IndexedPng> ReadPng(const fs::path& path) {
    test_support::IndexedPng png;
    if (!test_support::ReadIndexedPng(path, &png) || !png.Indexed8()) return std::nullopt;
    return png;
}

// The screen as the screenshot shows it: 640x480 indices of the 16 colours.
Bytes Screen(const Scratch& scratch) {
    // On an unreadable screenshot this records a failure and returns an empty vector, and wrong
    // dimensions are recorded without stopping. Callers must check the size before they index into
    // the result.
    const std::optional<test_support::IndexedPng> png = ReadPng(scratch.shot());
    if (!png) {
        ADD_FAILURE() << "no readable screenshot " << scratch.shot();
        return {};
    }
    EXPECT_EQ(png->width, kWidth);
    EXPECT_EQ(png->height, kHeight);
    EXPECT_EQ(png->palette.size(), 16u);
    return png->pixels;
}

// An empty fault means that all 480 rows were decoded. After a fault the rest is partial: header
// is empty if the file was under 128 bytes, pixels stay 0 from the broken row on, rowBytes covers
// only finished rows and trailing remains 0.
struct Decoded {
    Bytes header;
    Bytes pixels;                  // 640x480 colour indices
    std::vector<size_t> rowBytes;  // encoded length of each row
    Bytes row0;                    // the encoded bytes of row 0
    size_t trailing = 0;           // bytes after the last row
    std::string fault;             // why the file could not be decoded
};

// Decodes a four-plane 640x480 file, row by row.
Decoded DecodePcx(const Bytes& file) {
    Decoded d;
    if (file.size() < 128) {
        d.fault = "shorter than its header";
        return d;
    }
    d.header.assign(file.begin(), file.begin() + 128);
    d.pixels.assign(kWidth * kHeight, 0);
    size_t at = 128;
    for (int y = 0; y < kHeight; ++y) {
        const size_t rowStart = at;
        uint8_t planes[320];
        size_t n = 0;
        // A row is 4 planes of 80 bytes, 320 in all, and n restarts at 0 for each row. Runs may
        // cross from one plane into the next but not from one row into the next.
        while (n < 320) {
            if (at >= file.size()) {
                d.fault = "ends in row " + std::to_string(y);
                return d;
            }
            const uint8_t b = file[at++];
            // A byte of 192 or more carries a count in its low six bits and is followed by the
            // value: 196, 255 stands for four bytes of 255. Smaller bytes stand for themselves, so
            // a lone 200 has to be stored as 193, 200.
            if (b >= 192) {
                if (at >= file.size()) {
                    d.fault = "ends in a run of row " + std::to_string(y);
                    return d;
                }
                const uint8_t v = file[at++];
                const size_t count = b & 63;
                // Keeps the copy below inside planes and rejects runs that spill over the row:
                // with n at 300, a count of 63 would reach 363. A count of 0, from the byte 192,
                // is also treated as a fault.
                if (count == 0 || n + count > 320) {
                    d.fault = "run of " + std::to_string(count) + " in row " + std::to_string(y);
                    return d;
                }
                for (size_t k = 0; k < count; ++k) planes[n++] = v;
            } else {
                planes[n++] = b;
            }
        }
        d.rowBytes.push_back(at - rowStart);
        if (y == 0) d.row0.assign(file.begin() + static_cast<long>(rowStart), file.begin() + static_cast<long>(at));
        for (int x = 0; x < kWidth; ++x) {
            uint8_t c = 0;
            // Plane p supplies bit p of the colour, and the leftmost pixel is the top bit of its
            // byte. For x = 9 that is byte 1 of each plane with mask 0x40; set in planes 1 and 2
            // only, it gives colour 2 + 4 = 6.
            for (int p = 0; p < 4; ++p)
                if (planes[80 * p + x / 8] & (0x80 >> (x % 8))) c = static_cast<uint8_t>(c | (1 << p));
            d.pixels[y * kWidth + x] = c;
        }
    }
    d.trailing = file.size() - at;
    return d;
}

// A successful run: its message, and a file that holds exactly the screen.
Bytes DrawnScreen(const std::vector<std::string>& args) {
    // Uses EXPECT throughout, since ASSERT cannot be used in a function that returns a value. The
    // screen is returned even when a check has failed.
    Scratch scratch;
    const Outcome run = RunPatterngen(scratch, WithArgs(args));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kDoneMessage);
    EXPECT_EQ(run.err, "");
    const Bytes screen = Screen(scratch);
    const Decoded pcx = DecodePcx(ReadBytes(scratch.output()));
    EXPECT_EQ(pcx.fault, "");
    EXPECT_EQ(pcx.trailing, 0u);
    if (pcx.pixels != screen) ADD_FAILURE() << "eggcartn.pcx does not hold the screen";
    return screen;
}

// ---- the picture for each argument --------------------------------------

struct Pixel {
    int x, y, colour;
};

// An empty sameAs means no comparison, while a sameAs holding an empty list means comparison with
// a run without arguments. The two look alike but test different things.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<Pixel> pixels;                    // colours known at points
    std::optional<std::vector<std::string>> sameAs; // draws the picture of these args
};

// GoogleTest finds this by argument-dependent lookup and shows the case name instead of the raw
// bytes of the struct.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class PatterngenPicture : public testing::TestWithParam<ArgumentCase> {};

TEST_P(PatterngenPicture, ColoursAndFile) {
    const ArgumentCase& c = GetParam();
    const Bytes screen = DrawnScreen(c.args);
    // Stops before the indexing below when the screenshot was missing; the highest index used is
    // 479 * 640 + 639 = 307199.
    ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth * kHeight));
    for (const Pixel& p : c.pixels)
        EXPECT_EQ(screen[p.y * kWidth + p.x], p.colour) << "pixel (" << p.x << ", " << p.y << ")";
    if (c.sameAs) {
        const Bytes reference = DrawnScreen(*c.sameAs);
        EXPECT_TRUE(screen == reference) << "not the picture of the reference arguments";
    }
}

// Passed as sameAs, this makes an optional that holds an empty list; writing {} there instead
// would make an empty optional and drop the comparison.
const std::vector<std::string> kNone;

// The number cases reduce to the low 16 bits: 65537 - 65536, -65535 + 65536 and 4294967297 -
// 4294967296 all give 1. Of those bits, -1 must draw the same as 15, and 16 the same as no
// argument. Case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    PatterngenArguments, PatterngenPicture,
    testing::Values(
        ArgumentCase{"none", {}, {{0, 0, 15}, {100, 0, 7}, {200, 0, 0}, {200, 200, 15}, {50, 50, 11}, {639, 479, 5}}, {}},
        ArgumentCase{"doubled_period", {"4"}, {{400, 0, 0}, {200, 0, 7}, {0, 0, 15}}, {}},
        ArgumentCase{"wrap", {"1"}, {{199, 0, 0}, {200, 0, 15}, {250, 0, 13}}, {}},
        ArgumentCase{"ramp", {"2"}, {{300, 0, 9}, {639, 479, 11}}, {}},
        ArgumentCase{"amplify", {"8"}, {{0, 0, 14}, {200, 0, 2}}, {}},
        ArgumentCase{"minus_one_is_all_bits", {"-1"}, {}, std::vector<std::string>{"15"}},
        ArgumentCase{"bit_16_has_no_effect", {"16"}, {}, kNone},
        ArgumentCase{"no_digits", {"abc"}, {}, kNone},
        ArgumentCase{"low_16_bits", {"65537"}, {}, std::vector<std::string>{"1"}},
        ArgumentCase{"digits_then_text", {"12abc"}, {}, std::vector<std::string>{"12"}},
        ArgumentCase{"space_and_plus", {" \t+4"}, {}, std::vector<std::string>{"4"}},
        ArgumentCase{"negative_wraps", {"-65535"}, {}, std::vector<std::string>{"1"}},
        ArgumentCase{"wraps_past_32_bits", {"4294967297"}, {}, std::vector<std::string>{"1"}},
        ArgumentCase{"two_arguments_ignored", {"4", "2"}, {}, kNone}),
    [](const testing::TestParamInfo<ArgumentCase>& param) { return std::string(param.param.name); });

// ---- the default file -----------------------------------------------------

TEST(PatterngenFile, DefaultPictureBytes) {
    Scratch scratch;
    const Outcome run = RunPatterngen(scratch);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const Bytes file = ReadBytes(scratch.output());
    EXPECT_EQ(file.size(), 79650u);
    const Decoded pcx = DecodePcx(file);
    ASSERT_EQ(pcx.fault, "");
    EXPECT_EQ(pcx.trailing, 0u);
    ASSERT_EQ(pcx.row0.size(), 200u);
    // Unpacks to 255 four times, 0, 3, 255, 128, 31. The single 255 needs a count byte because it
    // is above 191, while 128 and 31 are stored bare.
    EXPECT_EQ(Bytes(pcx.row0.begin(), pcx.row0.begin() + 8), (Bytes{196, 255, 0, 3, 193, 255, 128, 31}));
    // Header fields that tell readers the layout: 640x480, 1 bit, 4 planes
    // of 80 bytes.
    EXPECT_EQ(Bytes(pcx.header.begin(), pcx.header.begin() + 12),
              (Bytes{10, 5, 1, 1, 0, 0, 0, 0, 0x7F, 0x02, 0xDF, 0x01}));
    EXPECT_EQ(pcx.header[65], 4);
    // The bytes per plane row are a 16-bit value with the low byte first, here 80 and 0.
    EXPECT_EQ(pcx.header[66] | (pcx.header[67] << 8), 80);
    // All sixteen colours occur in the default picture.
    bool seen[16] = {};
    for (uint8_t c : pcx.pixels) seen[c & 15] = true;
    for (int c = 0; c < 16; ++c) EXPECT_TRUE(seen[c]) << "colour " << c;
}

// ---- key abort --------------------------------------------------------------

TEST(PatterngenKeys, KeyAlreadyWaitingLeavesAnEmptyFile) {
    Scratch scratch;
    // The old content makes the size check meaningful: the program has to empty an existing file,
    // not just create a new one.
    test_support::WriteFile(scratch.output(), "an older picture");
    // The leading 0 makes the key available at the first poll, before any row is drawn.
    const Outcome run = RunPatterngen(scratch, WithKeys("0 1E 9E\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // fs::file_size throws for a missing path, so existence is settled first.
    ASSERT_TRUE(fs::exists(scratch.output()));
    EXPECT_EQ(fs::file_size(scratch.output()), 0u);
    // Graphics mode was entered and left with nothing drawn.
    const Bytes screen = Screen(scratch);
    EXPECT_EQ(screen, Bytes(kWidth * kHeight, 0));
}

TEST(PatterngenKeys, KeyDuringDrawingStopsAtTheStartOfARow) {
    const Bytes full = DrawnScreen({});
    Scratch scratch;
    const Outcome run = RunPatterngen(scratch, WithKeys("5 39 B9\n"));   // space at the sixth poll
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(fs::file_size(scratch.output()), 0u);
    const Bytes screen = Screen(scratch);
    // std::equal takes its length from the first range alone, so the sizes have to match before
    // the comparison.
    ASSERT_EQ(screen.size(), full.size());
    // Polls count from 0 and one comes before each row: polls 0 to 4 let five rows through, and
    // poll 5 finds the key. That leaves 5 * 640 = 3200 pixels drawn and the rest at colour 0.
    const size_t drawn = 5 * kWidth;
    EXPECT_TRUE(std::equal(screen.begin(), screen.begin() + drawn, full.begin())) << "rows 0 to 4";
    EXPECT_TRUE(std::all_of(screen.begin() + drawn, screen.end(), [](uint8_t c) { return c == 0; }))
        << "rows from 5 on";
}

// ---- failures -----------------------------------------------------------------

TEST(PatterngenFailures, UnopenableOutputStopsBeforeGraphics) {
    Scratch scratch;
    // A directory in the file's place cannot be opened for writing, even by root, whom file
    // permissions would not stop.
    fs::create_directory(scratch.output());
    const Outcome run = RunPatterngen(scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Can't open output PCX file 'eggcartn.pcx'.\n");
    // The screenshot serves as the evidence of graphics mode: a run aborted by a key leaves one, a
    // run that fails before graphics must not.
    EXPECT_FALSE(fs::exists(scratch.shot())) << "graphics mode was entered";
}

// A disk that fills (a file-size limit smaller than the picture): the
// write error named, and what could not be written is not left behind.
TEST(PatterngenFailures, FullDiskIsReported) {
    Scratch scratch;
    Options full;
    full.fileSizeLimit = 4096;
    const Outcome run = RunPatterngen(scratch, full);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Can't write output PCX file 'eggcartn.pcx': File too large.\n");
    EXPECT_EQ(fs::file_size(scratch.output()), 0u);
}

TEST(PatterngenFailures, NoDisplayForAWindow) {
    Scratch scratch;
    const Outcome run = RunPatterngen(scratch, WindowWithoutDisplay());
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(run.out.rfind("Graphics init error: ", 0), 0u) << run.out;
    // Anything longer than the bare prefix and newline must contain a reason, whose wording is
    // left open. The next check wants the first newline to be the last character, so the message
    // is a single line.
    EXPECT_GT(run.out.size(), std::string("Graphics init error: \n").size()) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    // The output file is opened before graphics mode is tried, so a failed start still leaves it
    // behind, empty.
    ASSERT_TRUE(fs::exists(scratch.output()));
    EXPECT_EQ(fs::file_size(scratch.output()), 0u);
    EXPECT_FALSE(fs::exists(scratch.shot())) << "graphics mode was entered";
}

// ---- the file in common image tools ------------------------------------------

// Runs a shell command; true when it exits 0.
bool Shell(const std::string& command) { return test_support::Shell(command).status == 0; }

// Converts a default eggcartn.pcx to raw RGB with `command` (@FILE@ and
// @RGB@ stand for the paths) and compares every pixel with the colour of its
// index in the header's palette.
void ExpectToolReadsTheColoursDrawn(const std::string& command) {
    Scratch scratch;
    ASSERT_EQ(RunPatterngen(scratch).status, 0);
    const Bytes screen = Screen(scratch);
    const Decoded pcx = DecodePcx(ReadBytes(scratch.output()));
    // Also guards the palette lookup below, because a file shorter than 128 bytes leaves header
    // empty.
    ASSERT_EQ(pcx.fault, "");
    Bytes expected;
    for (uint8_t c : screen)
        for (int k = 0; k < 3; ++k) expected.push_back(pcx.header[16 + 3 * c + k]);

    std::string line = command;
    const fs::path rgb = scratch.root / "rgb.raw";
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"@FILE@", scratch.output().string()},
                                     {"@RGB@", rgb.string()}}) {
        // Replaces every occurrence and ends only when none is left, so a path must not contain
        // the placeholder itself. The commands put the placeholders in single quotes, which a path
        // with an apostrophe would break.
        for (size_t at; (at = line.find(key)) != std::string::npos;) line.replace(at, key.size(), value);
    }
    ASSERT_TRUE(Shell(line + " 2>&1")) << line;
    const Bytes got = ReadBytes(rgb);
    // Three bytes for each of 307200 pixels make 921600; equal sizes keep the three-byte steps
    // below within both buffers.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i += 3) {
        // Only the first wrong pixel is reported, so a shifted picture does not produce thousands
        // of failures. Byte i belongs to pixel i / 3: i = 1923 is pixel 641, shown as (1, 1).
        if (got[i] != expected[i] || got[i + 1] != expected[i + 1] || got[i + 2] != expected[i + 2]) {
            ADD_FAILURE() << "pixel (" << (i / 3) % kWidth << ", " << (i / 3) / kWidth << ") of colour "
                          << int(screen[i / 3]) << " shows " << int(got[i]) << "," << int(got[i + 1])
                          << "," << int(got[i + 2]);
            return;
        }
    }
}

TEST(PatterngenFile, ImageMagickReadsTheColoursDrawn) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    // The rgb: prefix asks for headerless output and -depth 8 for one byte per channel, which is
    // the layout of the expected bytes.
    ExpectToolReadsTheColoursDrawn("/usr/bin/convert '@FILE@' -depth 8 'rgb:@RGB@'");
}

TEST(PatterngenFile, PillowReadsTheColoursDrawn) {
    // Tries the import with the same interpreter that does the conversion, so a Pillow installed
    // only for another Python leads to a skip, not a failure.
    if (!Shell("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1")) GTEST_SKIP() << "Pillow is not installed";
    // convert("RGB") turns palette indices into three bytes per pixel; without it tobytes would
    // give the indices of a palette image.
    ExpectToolReadsTheColoursDrawn(
        "/usr/bin/python3 -c 'import sys; from PIL import Image; "
        "open(sys.argv[2], \"wb\").write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' "
        "'@FILE@' '@RGB@'");
}

} // namespace
