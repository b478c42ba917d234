/*
 * Fills the one global settings record from two sources and derives the clock step and frame rate
 * from it. ParseSettings resets the record, reads the environment, then walks the command line, so
 * a later source overwrites an earlier one. Both sources share the same setters for numbers, which
 * check the range and word the error. The first failure ends the reading. EffectiveClockStep and
 * PacedFrameRate compute their answers from the record on each call, so they mean something only
 * after parsing.
 */
#include "platform/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace qvr {

Settings g_settings;

// Only the exact text "0" or an empty value reads as off; "false" or "00" counts as set.
static bool EnvFlag(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// A whole decimal number in 0..max.
static bool ParseCount(const char* text, uint32_t max, uint32_t* out) {
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so
    // the first character must already be a digit.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoull reports overflow only through errno and doesn't clear it on success, so a stale
    // value would reject a good number.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    // A leftover character fails the whole text, so "60x" is refused rather than read as 60. The
    // output is untouched on this path.
    if (errno || *end || v > max) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

static bool SetClockStep(const char* text, std::string* error) {
    if (!ParseCount(text, 60000, &g_settings.clockStep)) {
        *error = std::string("bad clock step \"") + (text ? text : "") + "\" (0..60000 ms)";
        return false;
    }
    // Marks the step as given, so that an explicit 0 can be told from the default 0 and keeps a
    // headless run on real time.
    g_settings.clockStepSet = true;
    return true;
}

static bool SetFps(const char* text, std::string* error) {
    if (!ParseCount(text, 1000, &g_settings.fps)) {
        *error = std::string("bad frame rate \"") + (text ? text : "") + "\" (0..1000)";
        return false;
    }
    return true;
}

static bool SetPasses(const char* text, std::string* error) {
    if (!ParseCount(text, 0xFFFFFFFEu, &g_settings.passes)) {
        *error = std::string("bad pass count \"") + (text ? text : "") + "\"";
        return false;
    }
    return true;
}

static bool SetNetPort(const char* text, std::string* error) {
    // ParseCount accepts 0, so the lower bound of the port needs its own test.
    if (!ParseCount(text, 65535, &g_settings.netPort) || g_settings.netPort == 0) {
        *error = std::string("bad network port \"") + (text ? text : "") + "\" (1..65535)";
        return false;
    }
    return true;
}

static bool AddShot(const char* text, std::string* error) {
    // Splits at the first colon, so the file name may hold more of them: "5:a:b.png" is pass 5 and
    // file "a:b.png". The text must not be null; ParseSettings checks that before it calls.
    const char* colon = std::strchr(text, ':');
    ScreenShot shot;
    std::string count(text, colon ? size_t(colon - text) : 0);
    if (!colon || !colon[1] || !ParseCount(count.c_str(), 0xFFFFFFFEu, &shot.pass)) {
        *error = std::string("bad screenshot \"") + text + "\" (N:FILE)";
        return false;
    }
    shot.file = colon + 1;
    g_settings.shots.push_back(shot);
    return true;
}

static bool ReadEnvironment(std::string* error) {
    // The flag options can only switch a setting on, so a flag set in the environment can't be
    // turned off from the command line.
    g_settings.headless = EnvFlag("QVR_HEADLESS");
    g_settings.windowed = EnvFlag("QVR_WINDOW");
    g_settings.rgb555 = EnvFlag("QVR_RGB555");
    g_settings.logToStderr = EnvFlag("QVR_LOG_STDERR");
    g_settings.logVerbose = EnvFlag("QVR_LOG_VERBOSE");
    g_settings.noDisplayMode = EnvFlag("QVR_NO_DISPLAY_MODE");
    g_settings.noSound = EnvFlag("QVR_NO_SOUND");
    g_settings.noSingleInstance = EnvFlag("QVR_NO_SINGLE_INSTANCE");
    if (const char* v = std::getenv("QVR_AUDIO_OUT")) g_settings.audioOut = v;
    if (const char* v = std::getenv("QVR_NET_SCRIPT")) g_settings.netScript = v;
    if (const char* v = std::getenv("QVR_NET_LISTEN")) g_settings.netListen = v;
    if (const char* v = std::getenv("QVR_DATA")) g_settings.dataDir = v;
    if (const char* v = std::getenv("QVR_INPUT")) g_settings.inputScript = v;
    // An empty numeric variable is skipped and leaves the default, whereas an empty option value
    // goes to the setter and is refused.
    if (const char* v = std::getenv("QVR_CLOCK_STEP"); v && *v && !SetClockStep(v, error))
        return false;
    if (const char* v = std::getenv("QVR_PASSES"); v && *v && !SetPasses(v, error)) return false;
    if (const char* v = std::getenv("QVR_FPS"); v && *v && !SetFps(v, error)) return false;
    if (const char* v = std::getenv("QVR_NET_PORT"); v && *v && !SetNetPort(v, error)) return false;
    return true;
}

bool ParseSettings(int argc, const char* const* argv, std::string* error) {
    // Starts from the defaults, so a second call doesn't add its shots to those of the first.
    g_settings = Settings();
    // A bad number in the environment skips the command line altogether, so an option can't rescue
    // it.
    bool ok = ReadEnvironment(error);
    for (int i = 1; ok && i < argc; ++i) {
        std::string opt = argv[i];
        // Only a peek at the next argument, null at the end of the line; the index moves on
        // further down if the option takes a value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takesValue = opt == "--data" || opt == "--clock-step" || opt == "--input" ||
                          opt == "--passes" || opt == "--shot" || opt == "--fps" ||
                          opt == "--audio-out" || opt == "--net-script" || opt == "--net-port" ||
                          opt == "--net-listen";
        // Tested ahead of the other branches, since they use the value unchecked and a null would
        // crash the string assignments. The value's text isn't looked at: "--data --headless"
        // names a folder "--headless".
        if (takesValue && !value) {
            *error = opt + " needs a value";
            ok = false;
        } else if (opt == "--headless") {
            g_settings.headless = true;
        } else if (opt == "--window") {
            g_settings.windowed = true;
        } else if (opt == "--rgb555") {
            g_settings.rgb555 = true;
        } else if (opt == "--log-stderr") {
            g_settings.logToStderr = true;
        } else if (opt == "--log-verbose") {
            g_settings.logVerbose = true;
        } else if (opt == "--fps") {
            ok = SetFps(value, error);
        } else if (opt == "--no-display-mode") {
            g_settings.noDisplayMode = true;
        } else if (opt == "--no-sound") {
            g_settings.noSound = true;
        } else if (opt == "--audio-out") {
            g_settings.audioOut = value;
        } else if (opt == "--no-single-instance") {
            g_settings.noSingleInstance = true;
        } else if (opt == "--net-script") {
            g_settings.netScript = value;
        } else if (opt == "--net-port") {
            ok = SetNetPort(value, error);
        } else if (opt == "--net-listen") {
            g_settings.netListen = value;
        } else if (opt == "--data") {
            g_settings.dataDir = value;
        } else if (opt == "--input") {
            g_settings.inputScript = value;
        } else if (opt == "--clock-step") {
            ok = SetClockStep(value, error);
        } else if (opt == "--passes") {
            ok = SetPasses(value, error);
        } else if (opt == "--shot") {
            ok = AddShot(value, error);
        } else {
            *error = "unknown option \"" + opt + "\"";
            ok = false;
        }
        // Steps over the value so that it isn't read as an option itself.
        if (takesValue) ++i;
    }
    // The recording follows the stepped tick, which only headless runs have.
    if (ok && !g_settings.audioOut.empty() && !g_settings.headless) {
        *error = "--audio-out records headless runs only: add --headless";
        ok = false;
    }
    // Waits until both sources are read, so the root is set once, with the command line's folder
    // if it gave one. A failed parse still applies the folder read so far.
    if (!g_settings.dataDir.empty()) SetDataRoot(g_settings.dataDir);
    return ok;
}

const char* SettingsUsage() {
    return "usage: qvr [options]\n"
           "  --headless         no window (tests); QVR_HEADLESS=1\n"
           "  --window           a window instead of full screen; QVR_WINDOW=1\n"
           "  --rgb555           RGB555 pixels instead of RGB565; QVR_RGB555=1\n"
           "  --data DIR         the data folder; QVR_DATA\n"
           "  --clock-step MS    tick advance per main-loop pass, 0 = real time; QVR_CLOCK_STEP\n"
           "  --input FILE       scripted input (headless); QVR_INPUT\n"
           "  --passes N         close after N main-loop passes; QVR_PASSES\n"
           "  --shot N:FILE      write the screen as PNG after N passes (repeatable)\n"
           "  --fps N            frames per second, 0 = unpaced (default 60); QVR_FPS\n"
           "  --log-stderr       mirror the message log to stderr; QVR_LOG_STDERR=1\n"
           "  --log-verbose      the mirror also shows every path search; QVR_LOG_VERBOSE=1\n"
           "  --no-display-mode  the display lacks 800 x 600 x 16; QVR_NO_DISPLAY_MODE=1\n"
           "  --no-sound         no sound at all; QVR_NO_SOUND=1\n"
           "  --audio-out FILE   headless: record the sound into a WAV file; QVR_AUDIO_OUT\n"
           "  --no-single-instance  run beside another copy; QVR_NO_SINGLE_INSTANCE=1\n"
           "  --net-script FILE  network session commands run before each pass; QVR_NET_SCRIPT\n"
           "  --net-port N       the session service's port (default 28700); QVR_NET_PORT\n"
           "  --net-listen ADDR  the address a host listens on (default all); QVR_NET_LISTEN\n";
}

uint32_t EffectiveClockStep() {
    // With --headless alone the step is 10; adding --clock-step 0 makes it 0, the real clock.
    if (g_settings.clockStepSet) return g_settings.clockStep;
    return g_settings.headless ? 10 : 0;
}

// A default headless run steps by 10 and so gets 0 here, even with --fps 30; with --clock-step 0
// added it is paced to 30.
uint32_t PacedFrameRate() { return EffectiveClockStep() != 0 ? 0 : g_settings.fps; }

}  // namespace qvr
