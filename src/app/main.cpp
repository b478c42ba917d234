// The qvr executable: reads the settings, opens the platform and runs the
// program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "platform/harness.h"
#include "platform/settings.h"

int main(int argc, char** argv) {
    std::string error;
    if (!qvr::ParseSettings(argc, argv, &error)) {
        std::fprintf(stderr, "qvr: %s\n%s", error.c_str(), qvr::SettingsUsage());
        return 2;
    }
    // However the program ends, the desktop is left as it was.
    std::atexit(qvr::PlatformShutdown);
    if (!qvr::PlatformInit(&error)) {
        std::fprintf(stderr, "qvr: %s\n", error.c_str());
        return 2;
    }
    return qvr::WinMain(nullptr, nullptr, "", qvr::SW_SHOWNORMAL);
}
