// makedata: writes the default data set into a game folder.
//   makedata <folder>
#include <cstdio>

#include "makedata/modules.h"

// Runs the modules in table order against one Output built from the single argument, checks that
// Output after each module and stops at the first failure. The exit code is 2 for a wrong argument
// count, 1 for a failed write and 0 when all modules succeed.
int main(int argc, char** argv) {
    using namespace qvr::makedata;
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedata <game folder>\n");
        return 2;
    }
    Output out(argv[1]);
    const struct {
        const char* name;
        void (*write)(Output&);
    } modules[] = {
        {"graphics", WriteGraphics}, {"interface", WriteInterface}, {"fonts", WriteFonts},
        {"fog tiles", WriteFogTiles}, {"map", WriteMap},           {"sprites", WriteSprites},
        {"units", WriteUnitSprites},  {"structures", WriteStructures},
        {"nature", WriteNature},      {"effects", WriteEffects},
        {"icons", WriteIcons},        {"units file", WriteUnitsFile},
        {"sounds", WriteSounds},      {"music", WriteMusic},
    };
    for (const auto& m : modules) {
        m.write(out);
        // Checking here, before the next module runs, lets the message name the module that
        // failed.
        if (!out.ok()) {
            std::fprintf(stderr, "makedata: %s: cannot write %s\n", m.name, out.failed().c_str());
            return 1;
        }
    }
    std::printf("makedata: %d files in %s\n", out.files(), out.root().c_str());
    return 0;
}
