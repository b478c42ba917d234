/*
 * Reads a text script into a list of actions and plays it back pass by pass, while pacing,
 * screenshots and the scripted close hang on the same pass counter. PlatformInit resets the shared
 * state, fixes the clock's starting tick and loads the script, so it has to run before the first
 * PlatformBeginPass. Each pass first does the work that belongs to the passes already finished,
 * then raises the counter and the tick, and last applies the actions now due. Without a display
 * the actions change the raw mouse and keyboard state directly; with one they go out as SDL
 * events.
 */
#include "platform/harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "platform/audio.h"
#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "platform/net/service.h"
#include "platform/pacer.h"
#include "platform/png.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/timers.h"
#include "platform/window.h"

namespace qvr {

namespace {

std::vector<ScriptAction> g_script;
// Index of the first action not yet applied; it only moves forward until PlatformInit resets it.
size_t g_nextAction = 0;
uint32_t g_passes = 0;
bool g_closePosted = false;
// The pointer's place as the script has it, which may lie off the screen; only the copies handed
// on are clamped.
int32_t g_pointerX = 0, g_pointerY = 0;
uint32_t g_startTick = 0;  // virtual time 0 of the script
FramePacer g_pacer;

// A decimal number, or a hexadecimal one written 0x...
bool ParseNumber(const std::string& word, int64_t min, int64_t max, int64_t* out) {
    if (word.empty()) return false;
    // The base is passed explicitly, so a leading zero does not mean octal: 010 is ten. A bare 0x
    // is tried as decimal and fails at the x.
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    // errno catches values too large for long long, and *end catches trailing characters, as in
    // 12a.
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

bool ParseButton(const std::string& word, int32_t* out) {
    static const char* const names[] = {"left", "right", "middle"};
    for (int i = 0; i < 3; ++i) {
        if (word == names[i]) {
            *out = i;
            return true;
        }
    }
    return false;
}

bool ParseKey(const std::string& word, int32_t* out) {
    int64_t code = 0;
    // A word that starts with a digit is always a code and is never looked up as a name.
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        if (!ParseNumber(word, 1, 255, &code)) return false;
    } else {
        code = DikFromName(word.c_str());
    }
    *out = int32_t(code);
    // 0 counts as no key, so a lookup that yields 0 fails the line.
    return code != 0;
}

// One action from the words after the time; false when malformed.
bool ParseAction(std::istringstream& in, ScriptAction* a) {
    std::string verb, x, y, extra;
    in >> verb;
    // Limits each coordinate so that the narrowing to int32_t below loses nothing.
    const int64_t kFar = 1000000;
    int64_t vx = 0, vy = 0;
    bool ok = false;
    if (verb == "move" || verb == "moveby" || verb == "pointer") {
        in >> x >> y;
        ok = ParseNumber(x, -kFar, kFar, &vx) && ParseNumber(y, -kFar, kFar, &vy);
        a->kind = verb == "move"     ? ScriptAction::Move
                  : verb == "moveby" ? ScriptAction::MoveBy
                                     : ScriptAction::Pointer;
        a->a = int32_t(vx);
        a->b = int32_t(vy);
    } else if (verb == "home") {
        ok = true;
        a->kind = ScriptAction::Home;
    } else if (verb == "down" || verb == "up") {
        in >> x;
        ok = ParseButton(x, &a->a);
        a->kind = verb == "down" ? ScriptAction::ButtonDown : ScriptAction::ButtonUp;
    } else if (verb == "keydown" || verb == "keyup") {
        in >> x;
        ok = ParseKey(x, &a->a);
        a->kind = verb == "keydown" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
    }
    // An unknown verb leaves ok false, and a leftover word after the arguments fails the line too.
    return ok && !(in >> extra);
}

}  // namespace

// On failure `out` still holds the actions read before the bad line, so the return value decides
// whether to use it.
bool ParseInputScript(const std::string& text, std::vector<ScriptAction>* out,
                      std::string* error) {
    out->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    uint32_t lastPass = 0, lastTime = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string when, count;
        // A line without words is skipped only after it was counted, so the numbers in messages
        // match the file.
        if (!(in >> when)) continue;
        in >> count;
        ScriptAction a = {};
        a.line = number;
        a.byTime = when == "time";
        int64_t value = 0;
        // The checks short-circuit: the action's words are read only once the time is valid.
        // Passes start at 1, times at 0.
        bool ok = (when == "pass" || when == "time") &&
                  ParseNumber(count, a.byTime ? 0 : 1, 0xFFFFFFFFll, &value) && ParseAction(in, &a);
        a.when = uint32_t(value);
        // Passes and times are ordered separately: pass 5, time 100, pass 6 is accepted, while a
        // pass 4 at the end is refused. Equal values are allowed.
        uint32_t& last = a.byTime ? lastTime : lastPass;
        if (ok && a.when < last) {
            *error = "input script line " + std::to_string(number) + ": out of order";
            return false;
        }
        if (!ok) {
            *error = "input script line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
        last = a.when;
        out->push_back(a);
    }
    return true;
}

// The pointer's place as GetCursorPos reports it, once it has shown.
static void ShowPointer() {
    if (!g_rawMouse.placed) return;
    g_rawMouse.x = std::clamp(g_pointerX, 0, kPointerMaxX);
    g_rawMouse.y = std::clamp(g_pointerY, 0, kPointerMaxY);
}

void ApplyScriptAction(const ScriptAction& a) {
    switch (a.kind) {
    case ScriptAction::Move:
    case ScriptAction::Pointer:
        // Motion adds up until the device is read, and is taken before the old place is
        // overwritten. From (0, 0), moves to (100, 50) and then (80, 60) leave dx 80 and dy 60.
        g_rawMouse.dx += a.a - g_pointerX;
        g_rawMouse.dy += a.b - g_pointerY;
        g_pointerX = a.a;
        g_pointerY = a.b;
        // Set before ShowPointer, which does nothing until the pointer is placed.
        if (a.kind == ScriptAction::Pointer) g_rawMouse.placed = true;
        ShowPointer();
        break;
    case ScriptAction::MoveBy:
        g_rawMouse.dx += a.a;
        g_rawMouse.dy += a.b;
        g_pointerX += a.a;
        g_pointerY += a.b;
        ShowPointer();
        break;
    case ScriptAction::Home:
        // Assigned, not added, so motion still waiting to be read is dropped.
        g_rawMouse.dx = g_rawMouse.dy = -100000;
        g_pointerX = g_pointerY = 0;
        ShowPointer();
        break;
    case ScriptAction::ButtonDown:
        g_rawMouse.down[a.a] = 1;
        // The latch outlives ButtonUp, which clears only `down`, so a press and release between
        // two reads is still reported once.
        g_rawMouse.latched[a.a] = 1;
        break;
    case ScriptAction::ButtonUp: g_rawMouse.down[a.a] = 0; break;
    case ScriptAction::KeyDown:
        g_rawKeys.down[a.a] = 1;
        g_rawKeys.latched[a.a] = 1;
        break;
    case ScriptAction::KeyUp: g_rawKeys.down[a.a] = 0; break;
    }
}

// With a display the action goes through SDL's event queue: every move
// puts the pointer somewhere, and the presses are events.
static void PushScriptAction(const ScriptAction& a) {
    switch (a.kind) {
    case ScriptAction::Move:
    case ScriptAction::Pointer:
        g_pointerX = a.a;
        g_pointerY = a.b;
        break;
    case ScriptAction::MoveBy:
        g_pointerX += a.a;
        g_pointerY += a.b;
        break;
    case ScriptAction::Home: g_pointerX = g_pointerY = 0; break;
    case ScriptAction::ButtonDown:
    case ScriptAction::ButtonUp: PushSdlButton(a.a, a.kind == ScriptAction::ButtonDown); return;
    case ScriptAction::KeyDown:
    case ScriptAction::KeyUp: PushSdlKey(uint8_t(a.a), a.kind == ScriptAction::KeyDown); return;
    }
    // Only the pushed copy is clamped. At x 900 the pointer shows at 799, and a moveby of -200
    // then shows it at 700, not 599.
    PushSdlPointer(std::clamp(g_pointerX, 0, kPointerMaxX), std::clamp(g_pointerY, 0, kPointerMaxY));
}

static bool ReadScript(const std::string& path, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open input script " + path;
        return false;
    }
    std::string text;
    char buf[4096];
    size_t n;
    // Holds at most 16 MiB of script. The file is read in binary mode; carriage returns do no
    // harm, as word splitting treats them as blanks.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 24))
        text.append(buf, n);
    std::fclose(f);
    return ParseInputScript(text, &g_script, error);
}

bool PlatformInit(std::string* error) {
    UseSdlAudio();
    g_script.clear();
    g_nextAction = 0;
    g_passes = 0;
    g_closePosted = false;
    g_pointerX = g_pointerY = 0;
    g_rawMouse.placed = false;
    // The stepped clock is set before the start tick is read, so that script times count from this
    // value.
    SetSteppedTick(kTickOffset);
    g_startTick = GetTickCount();
    SetFrameRate(&g_pacer, PacedFrameRate());
    // Read before SDL is opened, so a bad script fails without starting the display.
    if (!g_settings.inputScript.empty() && !ReadScript(g_settings.inputScript, error))
        return false;
    if (g_settings.headless) return true;
    return OpenSdlBackend(error);
}

void PlatformShutdown() {
    FinishAudioOut();
    CloseSdlBackend();
    SetFrameRate(&g_pacer, 0);
}

uint32_t PassCount() { return g_passes; }

static void TakeDueShots() {
    Surface* screen = PrimarySurface();
    for (const ScreenShot& shot : g_settings.shots) {
        // The counter is not yet raised here, so a shot for pass 3 is taken at the start of the
        // fourth pass. A failed shot is reported and the run goes on.
        if (shot.pass != g_passes) continue;
        std::string error;
        if (!screen)
            std::fprintf(stderr, "screenshot %s: no screen yet\n", shot.file.c_str());
        else if (!WritePng(shot.file, screen->Pixels(), screen->Width(), screen->Height(),
                           screen->PitchPixels(), DisplayIs555(), &error))
            std::fprintf(stderr, "screenshot %s: %s\n", shot.file.c_str(), error.c_str());
    }
}

static void ApplyDueActions() {
    // The unsigned difference stays right when the tick wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    uint32_t now = GetTickCount() - g_startTick;
    while (g_nextAction < g_script.size()) {
        const ScriptAction& a = g_script[g_nextAction];
        bool due = a.byTime ? a.when <= now : a.when <= g_passes;
        // Actions run strictly in script order, so a time line that is not due also holds back the
        // pass lines after it.
        if (!due) break;
        if (HasDisplay())
            PushScriptAction(a);
        else
            ApplyScriptAction(a);
        ++g_nextAction;
    }
}

// The pacer's hooks: PeekMessage also takes the window system's events.
static bool MessageWaiting() { return PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE); }

static void SleepUs(uint64_t us) {
    if (HasDisplay()) {
        WaitSdlEvent(int((us + 999) / 1000));  // rounded up: no early wake to spin on
        return;
    }
    // nanosleep needs the nanoseconds below one second: 2,500,000 us becomes 2 s and 500,000,000
    // ns.
    timespec ts = {time_t(us / 1000000), long(us % 1000000) * 1000};
    nanosleep(&ts, nullptr);
}

static const PacerHooks kPacerHooks = {MonotonicMicros, MessageWaiting, SleepUs};

void PlatformBeginPass() {
    if (HasDisplay()) {
        PumpSdlEvents();
        PresentScreenIfChanged(PrimarySurface());
    }
    WaitForFrame(&g_pacer, kPacerHooks);
    if (ServeShowRequest()) ShowMainWindowOnRequest();
    // Comes before the pass limit, so a shot for the last allowed pass is written before the close
    // is posted.
    TakeDueShots();
    // 0 means no limit. The condition stays true in later passes, so the flag keeps the close from
    // being posted again.
    if (g_settings.passes != 0 && g_passes >= g_settings.passes && !g_closePosted) {
        g_closePosted = true;
        PostMessage(MainWindow(), WM_CLOSE, 0, 0);
    }
    // From here on the counter is this pass's own number, which lets a pass 1 line apply in the
    // first pass.
    ++g_passes;
    AdvanceTickOnePass();
    // The session service's sockets, then the timers, by the new tick.
    PumpNetServices();
    RunTimers();
    // The recorded sound follows the tick; its events are set before the
    // main loop polls them.
    RecordAudioPass();
    ApplyDueActions();
}

}  // namespace qvr
