/*
 * Keeps recent messages in two parallel arrays, oldest at index 0, each text a heap copy the log
 * owns. The printf helpers format into a stack buffer and hand it to Add, which copies it and
 * stamps it with g_now. Draw expires old lines before it prints the rest.
 */
#include "shell/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/font.h"
#include "shell/globals.h"
#include "shell/init_order.h"

namespace qvr {

MessageLog g_log QVR_INIT_ORDER(kInitLog);
bool g_logToStderr = false;
bool g_logVerbose = false;

MessageLog::~MessageLog() { Clear(); }

// Needs at least one line, which both callers check. The last slot is nulled because after the
// shift it repeats a pointer now held one place lower.
void MessageLog::DropOldest() {
    std::free(lines_[0]);
    for (int i = 1; i < count_; ++i) {
        lines_[i - 1] = lines_[i];
        times_[i - 1] = times_[i];
    }
    --count_;
    lines_[count_] = nullptr;
}

void MessageLog::Add(const char* text, bool verbose) {
    char* copy = strdup(text);
    if (!copy) return;
    // Room is made only once the copy exists, so a failed allocation loses the new line and not an
    // old one.
    if (count_ == kMaxLines) DropOldest();
    lines_[count_] = copy;
    times_[count_] = g_now;
    ++count_;
    if (g_logToStderr && (!verbose || g_logVerbose)) std::fprintf(stderr, "log: %s\n", text);
}

void MessageLog::Clear() {
    for (int i = 0; i < count_; ++i) {
        std::free(lines_[i]);
        lines_[i] = nullptr;
    }
    count_ = 0;
}

// Lines stand in the order they were added, so testing the first is enough. A line exactly 3000 ms
// old stays.
void MessageLog::ExpireLines() {
    while (count_ > 0 && g_now - times_[0] > kLifetimeMs) DropOldest();
}

void MessageLog::Draw() {
    ExpireLines();
    TextWriter writer;
    for (int i = 0; i < count_; ++i) writer.Printf(10, 10 + 16 * i, "%s", lines_[i]);
}

void DebugOutput(const char* text) { std::fputs(text, stderr); }

int LogProgramStop() {
    LogPrintf(&g_log, "\nPROGRAM STOPPED NORMAL");
    return 0;
}

static void AddFormatted(MessageLog* log, bool verbose, const char* format, va_list args) {
    char buf[MessageLog::kLineBytes];
    std::vsnprintf(buf, sizeof buf, format, args);
    log->Add(buf, verbose);
}

void LogPrintf(MessageLog* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddFormatted(log, false, format, args);
    va_end(args);
}

void LogPrintfVerbose(MessageLog* log, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AddFormatted(log, true, format, args);
    va_end(args);
}

}  // namespace qvr
