// Start-up settings of the platform, from the command line and the
// environment. The command line wins over the environment.
//
//   --headless          QVR_HEADLESS=1   no window, nothing drawn to a screen;
//                                        message boxes become one stderr line
//                                        and the clock advances a fixed step
//                                        per main-loop pass (the test harness)
//   --window            QVR_WINDOW=1     an 800 x 600 window instead of the
//                                        full-screen desktop
//   --rgb555            QVR_RGB555=1     the display reports RGB555 pixels
//                                        (RGB565 otherwise)
//   --data DIR          QVR_DATA=DIR     the data root game paths resolve
//                                        under (default: the executable's
//                                        own folder)
//   --clock-step MS     QVR_CLOCK_STEP   milliseconds the tick advances per
//                                        main-loop pass, 0..60000; 0 takes the
//                                        monotonic clock. Default: 10 when
//                                        headless, else 0
//   --input FILE        QVR_INPUT        the scripted input (harness.h gives
//                                        the format); with a display it goes
//                                        through SDL's event queue
//   --passes N          QVR_PASSES       after N main-loop passes the harness
//                                        posts the close message (0: never)
//   --shot N:FILE       (repeatable)     write the screen as a PNG file once N
//                                        passes have run
// --passes and --shot work with a display too.
//   --fps N             QVR_FPS          frames per second the main loop is
//                                        paced to, 0..1000; 0: unpaced.
//                                        Default 60. A stepped clock runs
//                                        unpaced whatever this says
//   --log-stderr        QVR_LOG_STDERR=1 mirror the message log to stderr
//   --log-verbose       QVR_LOG_VERBOSE=1
//                                        the mirror also carries the lines
//                                        written on every path search
//   --no-display-mode   QVR_NO_DISPLAY_MODE=1
//                                        the display lists no 800 x 600 x 16
//                                        mode (tests the resolution message)
//   --no-sound          QVR_NO_SOUND=1   no sound device: the game is silent
//   --audio-out FILE    QVR_AUDIO_OUT    headless only: the sound is mixed
//                                        with the stepped tick into FILE, a
//                                        22,050 Hz 16-bit stereo WAV file
//                                        (audio.h); refused with a display
//   --no-single-instance QVR_NO_SINGLE_INSTANCE=1
//                                        take no single-instance lock and
//                                        serve no show requests (two copies
//                                        on one desktop, for network play)
//   --net-script FILE   QVR_NET_SCRIPT   network session commands, run
//                                        before each main-loop pass
//   --net-port N        QVR_NET_PORT     the TCP port of the session
//                                        service, 1..65535 (default 28700)
//   --net-listen ADDR   QVR_NET_LISTEN   the IPv4 address a host listens
//                                        on (default: every interface)
//
// Boolean variables count as set when they hold anything but "" or "0".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvr {

struct ScreenShot {
    uint32_t pass;  // written once this many passes have run
    std::string file;
};

struct Settings {
    bool headless = false;
    bool windowed = false;
    bool rgb555 = false;
    std::string dataDir;      // empty: the executable's folder
    bool clockStepSet = false;
    uint32_t clockStep = 0;   // ms per pass; 0 = the monotonic clock
    std::string inputScript;  // empty: no scripted input
    uint32_t passes = 0;      // 0: run until the program closes itself
    std::vector<ScreenShot> shots;
    uint32_t fps = 60;        // 0: unpaced
    bool logToStderr = false;
    bool logVerbose = false;
    bool noDisplayMode = false;
    bool noSound = false;
    std::string audioOut;     // empty: no recording
    bool noSingleInstance = false;
    std::string netScript;    // empty: no network commands
    uint32_t netPort = 28700;
    std::string netListen;    // empty: every interface
};

extern Settings g_settings;

// Reads the environment, then the command line (argv[0] is the program),
// into g_settings, and applies the data root. On a malformed or unknown
// option returns false with a one-line reason in `error`; g_settings then
// holds what was read before it.
bool ParseSettings(int argc, const char* const* argv, std::string* error);

// The option summary above, for a usage message.
const char* SettingsUsage();

// The tick step in effect: the given one, or the backend's default.
uint32_t EffectiveClockStep();

// The frame rate the main loop is paced to: the setting, or 0 (unpaced)
// while the clock steps, so stepped runs go at full speed.
uint32_t PacedFrameRate();

}  // namespace qvr
