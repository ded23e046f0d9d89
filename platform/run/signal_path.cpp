// The outputs a signal path completes: see rescue.h.

#include "platform/run/signal_path.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace pc {
namespace {

// Keeps a fixed table of output files that a signal handler can finish using only static storage
// and system calls. A writer enters a file, marks it again as more of it becomes whole, and leaves
// once the file is no longer the handler's. The state field links the two sides: the handler reads
// it to choose between skipping, removing and renaming each file.
constexpr int kEntries = 8;
constexpr size_t kNameLimit = 4096;

enum State : int { kFree = 0, kChanging, kNothingComplete, kComplete, kDiscard };

struct Entry {
    volatile sig_atomic_t state = kFree;
    int fd = -1;
    uint64_t length = 0;
    uint8_t tail[kSignalPathTailLimit] = {};
    size_t tailLength = 0;
    char temporary[kNameLimit] = {};
    char target[kNameLimit] = {};
};

Entry entries[kEntries];

bool Valid(int entry) { return entry >= 0 && entry < kEntries; }

} // namespace

int SignalPathEnter(int fd, const std::string& temporary, const std::string& target) {
    // Names may have at most 4095 bytes, because the copies below include the terminating zero.
    if (temporary.size() >= kNameLimit || target.size() >= kNameLimit) return -1;
    for (int i = 0; i < kEntries; ++i) {
        Entry& e = entries[i];
        if (e.state != kFree) continue;
        e.state = kChanging;
        e.fd = fd;
        e.length = 0;
        e.tailLength = 0;
        std::memcpy(e.temporary, temporary.c_str(), temporary.size() + 1);
        std::memcpy(e.target, target.c_str(), target.size() + 1);
        e.state = kNothingComplete;
        return i;
    }
    return -1;
}

void SignalPathMarkComplete(int entry, uint64_t length, const void* tail, size_t tailLength) {
    if (!Valid(entry) || tailLength > kSignalPathTailLimit) return;
    Entry& e = entries[entry];
    // A discard outlasts later marks: only SignalPathLeave, or the handler itself, ends it.
    if (e.state == kFree || e.state == kDiscard) return;
    e.state = kChanging;
    e.length = length;
    if (tailLength > 0) std::memcpy(e.tail, tail, tailLength);
    e.tailLength = tailLength;
    e.state = kComplete;
}

void SignalPathDiscard(int entry) {
    if (Valid(entry) && entries[entry].state != kFree) entries[entry].state = kDiscard;
}

void SignalPathLeave(int entry) {
    if (Valid(entry)) entries[entry].state = kFree;
}

void CompleteOutputsOnSignal() {
    for (Entry& e : entries) {
        const sig_atomic_t state = e.state;
        if (state == kFree || state == kChanging) continue;
        e.state = kFree;   // once only, whatever follows
        // What remains here besides kComplete is kNothingComplete or kDiscard, and both lose their
        // temporary file.
        if (state != kComplete) {
            ::unlink(e.temporary);
            continue;
        }
        // A step that fails leaves the temporary file as a killed run does.
        if (::ftruncate(e.fd, static_cast<off_t>(e.length)) != 0) continue;
        // Writes at the cut itself: with length 1000 and a one-byte tail, the file ends at 1001
        // bytes. A short write counts as failure, so the target is not replaced.
        if (e.tailLength > 0 && ::pwrite(e.fd, e.tail, e.tailLength, static_cast<off_t>(e.length)) !=
                                    static_cast<ssize_t>(e.tailLength))
            continue;
        ::rename(e.temporary, e.target);
    }
}

} // namespace pc
