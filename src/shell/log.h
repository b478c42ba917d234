// The message log: the twenty latest diagnostic lines, each with the tick at
// which it was written. Every subsystem writes to it through LogPrintf.
#pragma once

#include <cstdint>

namespace qvr {

class MessageLog {
public:
    static constexpr int kMaxLines = 20;
    static constexpr int kLineBytes = 256;
    static constexpr uint32_t kLifetimeMs = 3000;

    MessageLog() = default;
    virtual ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // A verbose line is kept like any other but mirrored to stderr only
    // while g_logVerbose is set.
    void Add(const char* text, bool verbose = false);
    void Clear();
    // Drops the lines written more than 3000 ms before g_now.
    void ExpireLines();
    // Drops the old lines and writes the rest onto the screen, oldest first.
    void Draw();

    int Count() const { return count_; }
    const char* Line(int i) const { return lines_[i]; }
    uint32_t Time(int i) const { return times_[i]; }

private:
    void DropOldest();

    char* lines_[kMaxLines] = {};
    uint8_t count_ = 0;
    uint32_t times_[kMaxLines] = {};
};

extern MessageLog g_log;
// When set, every line is also written to stderr (the test harness sets it).
extern bool g_logToStderr;
// When set, the stderr mirror carries the verbose lines too.
extern bool g_logVerbose;

// The debugger output: diagnostic text that is neither shown nor kept in
// the log, written to stderr as it stands.
void DebugOutput(const char* text);

// The exit handler: writes "\nPROGRAM STOPPED NORMAL" into g_log. Runs on
// every exit after the display is set up.
int LogProgramStop();

// Formats one line (truncated to 255 bytes) and adds it to `log`.
void LogPrintf(MessageLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same for a verbose line: one written so often (the path finder's
// timings, on every search) that the stderr mirror leaves it out unless
// g_logVerbose asks for it.
void LogPrintfVerbose(MessageLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qvr
