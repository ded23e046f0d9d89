// Key script text: reading line by line with line-numbered errors, and
// writing.

#include "platform/run/keyscript.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/run/printable.h"

namespace pc {
namespace {

// Reads key script text strictly, line by line, and writes it in the same form.
// KeyScriptReader::Next fetches a line with ReadLine, cuts off its comment, splits it with Words
// and checks it; ParseKeyScript runs that same reader over a string. The line number, last frame
// and sum of ticks live in the reader, so the checks span the whole script. The first error stays
// in error_ and stops the reader for good; after a false from Next the caller must look at Error()
// to tell a fault from the end.
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool IsSpace(char ch) {
    // '\r' is among them so that lines ending in CR LF read like those ending in LF.
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The words of a line, one at a time.
class Words {
public:
    explicit Words(std::string_view text) : text_(text) {}
    bool Next(std::string_view* word) {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
        if (at_ >= text_.size()) return false;
        const size_t start = at_;
        while (at_ < text_.size() && !IsSpace(text_[at_])) ++at_;
        *word = text_.substr(start, at_ - start);
        return true;
    }

private:
    // A view, not a copy: the words handed out point into the text given, which for the reader is
    // text_ and changes with the next ReadLine.
    std::string_view text_;
    size_t at_ = 0;
};

// A decimal number up to `limit`: 1 read, 0 not decimal, -1 above the limit.
int Decimal(std::string_view word, uint64_t limit, uint64_t* value) {
    uint64_t n = 0;
    for (char ch : word) {
        if (ch < '0' || ch > '9') return 0;
        n = n * 10 + static_cast<uint64_t>(ch - '0');
        // Checked at each digit, so n cannot overflow as long as ten times the limit plus 9 fits
        // 64 bits. With a limit of 20, "25" gives -1 but "25x" gives 0.
        if (n > limit) {
            // Still say "not decimal" for a later non-digit.
            for (char rest : word)
                if (rest < '0' || rest > '9') return 0;
            return -1;
        }
    }
    *value = n;
    return 1;
}

std::string Quoted(std::string_view word) { return "'" + Printable(word) + "'"; }

} // namespace

KeyScriptReader::KeyScriptReader(std::FILE* in, uint64_t frameLimit, std::FILE* copy, uint64_t copyLimit)
    : in_(in), copy_(copy), copyLimit_(copyLimit), frameLimit_(frameLimit) {}

// Reads the next line into text_ (without its newline).  False at the end of
// the stream, or on a read error or an over-long line (error_ set).
bool KeyScriptReader::ReadLine() {
    text_.clear();
    ++number_;
    bool any = false;
    for (;;) {
        const int ch = getc_unlocked(in_);
        if (ch == EOF) {
            if (std::ferror(in_)) {
                error_ = "line " + std::to_string(number_) +
                         ": cannot read the key script: " + std::strerror(errno != 0 ? errno : EIO);
                return false;
            }
            // A last line without a newline still counts; an end right after a newline gives false
            // with error_ empty, which is the normal end.
            return any;
        }
        any = true;
        // Bytes are counted, newlines included, only while a copy is kept. With a limit of 10 the
        // tenth byte is copied and the eleventh refused; overlong_ marks this fault apart from the
        // others.
        if (copy_ != nullptr && ++copied_ > copyLimit_) {
            error_ = "longer than " + std::to_string(copyLimit_) + " bytes";
            overlong_ = true;
            return false;
        }
        if (copy_ != nullptr && putc_unlocked(ch, copy_) == EOF) {
            error_ = "line " + std::to_string(number_) +
                     ": cannot keep a copy of the key script: " + std::strerror(errno);
            return false;
        }
        // Tested before the length, so that a line of exactly kKeyScriptLineLimit bytes is
        // accepted.
        if (ch == '\n') return true;
        if (text_.size() >= kKeyScriptLineLimit) {
            error_ = "line " + std::to_string(number_) + ": longer than " +
                     std::to_string(kKeyScriptLineLimit) + " bytes";
            return false;
        }
        text_ += static_cast<char>(ch);
    }
}

bool KeyScriptReader::Next(KeyScriptLine* line) {
    if (!error_.empty()) return false;
    while (ReadLine()) {
        std::string_view text = text_;
        // A UTF-8 byte order mark can only open the script; left in place it would make the first
        // frame "not a decimal number".
        if (number_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        const size_t hash = text.find('#');
        // The '#' counts even inside a word: "5 1E#x" is frame 5 with the byte 1E.
        if (hash != std::string_view::npos) text = text.substr(0, hash);
        Words words(text);
        std::string_view word;
        if (!words.Next(&word)) continue;   // blank or comment only
        const std::string where = "line " + std::to_string(number_) + ": ";
        uint64_t frame = 0;
        const int got = Decimal(word, frameLimit_, &frame);
        if (got == 0) {
            error_ = where + "frame " + Quoted(word) + " is not a decimal number";
            return false;
        }
        if (got < 0) {
            error_ = where + "frame " + Printable(word) + " is too large (at most " +
                     std::to_string(frameLimit_) + ")";
            return false;
        }
        // An equal frame is allowed, as FormatKeyLines spreads the bytes of one frame over several
        // lines.
        if (seenLine_ && frame < lastFrame_) {
            error_ = where + "frame " + Printable(word) + " comes before frame " +
                     std::to_string(lastFrame_);
            return false;
        }
        // The cast keeps the value only while frameLimit_ fits 32 bits. The caller may reuse one
        // KeyScriptLine, so the other fields are reset here; after an error they may be half
        // filled.
        line->frame = static_cast<uint32_t>(frame);
        line->bytes.clear();
        line->isTicks = false;
        line->ticks = 0;
        std::string_view next;
        // With no second word next stays empty, neither branch runs, and the line is refused below
        // for having no bytes.
        if (words.Next(&next) && next == "ticks") {
            std::string_view count;
            if (!words.Next(&count)) {
                error_ = where + "frame " + std::to_string(frame) + " has ticks without a count";
                return false;
            }
            uint64_t n = 0;
            const int read = Decimal(count, static_cast<uint64_t>(kKeyScriptTicksLimit), &n);
            if (read == 0) {
                error_ = where + "ticks " + Quoted(count) + " is not a decimal number";
                return false;
            }
            // Decimal has already held n to the limit, so the sum is at most twice that. If the
            // limit were 100 with 60 counted so far, 40 would pass and 41 be refused.
            if (read < 0 || totalTicks_ + static_cast<int64_t>(n) > kKeyScriptTicksLimit) {
                error_ = where + "the ticks add up to more than " +
                         std::to_string(kKeyScriptTicksLimit);
                return false;
            }
            std::string_view extra;
            if (words.Next(&extra)) {
                error_ = where + Quoted(extra) + " follows the count of ticks";
                return false;
            }
            totalTicks_ += static_cast<int64_t>(n);
            hasTicks_ = true;
            line->isTicks = true;
            line->ticks = static_cast<uint32_t>(n);
        } else if (!next.empty()) {
            word = next;
            do {
                if (word.size() != 2 || HexDigit(word[0]) < 0 || HexDigit(word[1]) < 0) {
                    error_ = where + Quoted(word) + " is not a byte of two hexadecimal digits";
                    return false;
                }
                // "1E" becomes 1 * 16 + 14 = 30.
                line->bytes.push_back(static_cast<uint8_t>(HexDigit(word[0]) * 16 + HexDigit(word[1])));
            } while (words.Next(&word));
        }
        if (!line->isTicks && line->bytes.empty()) {
            error_ = where + "frame " + std::to_string(frame) + " has no bytes";
            return false;
        }
        // Set only once the whole line is accepted.
        seenLine_ = true;
        lastFrame_ = line->frame;
        return true;
    }
    return false;
}

bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events,
                    std::vector<TickEvent>* ticks, std::string* error) {
    // Emptied first, then filled as lines are read: after a fault they hold the events of the
    // lines before it.
    events->clear();
    if (ticks != nullptr) ticks->clear();
    // Read through a stream over the text itself, so that the one reader
    // is the only parser.
    std::FILE* in = text.empty() ? nullptr
                                 : ::fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    // fmemopen may refuse a size of 0, so empty text is answered here as a script without events,
    // before the null stream is taken for a failure.
    if (text.empty()) return true;
    if (in == nullptr) {
        *error = std::string("cannot read the key script: ") + std::strerror(errno);
        return false;
    }
    KeyScriptReader reader(in);
    KeyScriptLine line;
    while (reader.Next(&line)) {
        if (line.isTicks) {
            // Without a place for them, ticks are still checked by the reader but then dropped
            // with no error.
            if (ticks != nullptr) ticks->push_back({line.frame, line.ticks});
        } else {
            for (uint8_t byte : line.bytes) events->push_back({line.frame, byte});
        }
    }
    std::fclose(in);
    if (!reader.Error().empty()) {
        *error = reader.Error();
        return false;
    }
    return true;
}

bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>* events, std::string* error) {
    return ParseKeyScript(text, events, nullptr, error);
}

std::string FormatKeyLine(uint32_t frame, const uint8_t* bytes, size_t count) {
    std::string out = std::to_string(frame);
    static const char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        out += ' ';
        // High half first, in capitals: frame 5 with the bytes 13 and 78 gives "5 0D 4E".
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    out += '\n';
    return out;
}

std::string FormatKeyLines(uint32_t frame, const uint8_t* bytes, size_t count) {
    std::string out;
    // If a line held 16 bytes, 40 would give lines of 16, 16 and 8. A count of 0 gives no line at
    // all, where FormatKeyLine would write a bare frame that the reader refuses.
    for (size_t at = 0; at < count; at += kKeyScriptBytesPerLine)
        out += FormatKeyLine(frame, bytes + at, std::min(kKeyScriptBytesPerLine, count - at));
    return out;
}

std::string FormatTicksLine(uint32_t frame, int64_t ticks) {
    return std::to_string(frame) + " ticks " + std::to_string(ticks) + "\n";
}

std::string FormatKeyScript(const std::vector<KeyEvent>& events) {
    std::string out;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < events.size(); ++i) {
        bytes.push_back(events[i].byte);
        // Only neighbouring events of one frame are joined: frames 3, 3, 5 give a line for 3 and
        // one for 5. The events must be in frame order, or the reader will refuse the text.
        if (i + 1 == events.size() || events[i + 1].frame != events[i].frame) {
            out += FormatKeyLines(events[i].frame, bytes.data(), bytes.size());
            bytes.clear();
        }
    }
    return out;
}

} // namespace pc
