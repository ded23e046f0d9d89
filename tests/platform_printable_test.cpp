// Outside text quoted in messages: printable ASCII unchanged, everything else
// as \xNN, NUL included.

#include <gtest/gtest.h>

#include <string>

#include "platform/run/printable.h"

namespace {

TEST(PlatformPrintable, QuotesEveryNonPrintableByteAsHex) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"wall01", "wall01"},
        {" ~!", " ~!"},
        {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
        {"\x7f\x80\xff", "\\x7F\\x80\\xFF"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::Printable(c.in), c.out) << c.out;
}

} // namespace
