// The game started on the default data set with one line appended to its
// script, "data/script/main.def": hostile definitions give a message or
// play on, never a memory fault (the sanitizer build checks every access
// and, at exit, every allocation).
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>

#include "e2e.h"

namespace {

using namespace e2e;

// A game folder whose every file is the default set's, by symbolic link,
// but for the script, which is a copy with `line` appended.
std::string GameWithScriptLine(const std::string& dir, const std::string& line) {
    const std::string from = QVR_GAME_DIR;
    const std::string game = dir + "/game";
    auto linkAllBut = [](const std::string& source, const std::string& target, const std::string& except) {
        mkdir(target.c_str(), 0700);
        DIR* d = opendir(source.c_str());
        while (dirent* e = d ? readdir(d) : nullptr) {
            std::string name = e->d_name;
            if (name != "." && name != ".." && name != except)
                symlink((source + "/" + name).c_str(), (target + "/" + name).c_str());
        }
        if (d) closedir(d);
    };
    linkAllBut(from, game, "data");
    linkAllBut(from + "/data", game + "/data", "script");
    mkdir((game + "/data/script").c_str(), 0700);
    std::ofstream(game + "/data/script/main.def") << ReadFile(from + "/data/script/main.def") << line << "\n";
    return game;
}

struct GameRun {
    int exitCode = -1;
    std::string err;
};

// Space on the front end's pass 6 starts the game.
GameRun StartWithScriptLine(const std::string& name, const std::string& line) {
    std::string dir = MakeFolder(name);
    std::string game = GameWithScriptLine(dir, line);
    std::string input = Script(dir, "pass 6 keydown SPACE\npass 9 keyup SPACE\n");
    Child child = Start(dir, {"--data", game, "--log-stderr", "--input", input, "--passes", "60"}, name);
    GameRun run;
    run.exitCode = Wait(child);
    run.err = ReadFile(child.stderrPath);
    return run;
}

int ScriptLines() {
    std::string text = ReadFile(std::string(QVR_GAME_DIR) + "/data/script/main.def");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

struct LineCase {
    const char* name;
    const char* line;
    int exitCode;
    std::string box;  // the "ERROR" box, headless one stderr line; empty: none
};

class ScriptLine : public testing::TestWithParam<LineCase> {};

TEST_P(ScriptLine, GivesItsMessageOrPlaysOn) {
    const LineCase& c = GetParam();
    GameRun run = StartWithScriptLine(c.name, c.line);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.box.empty()) {
        EXPECT_EQ(run.err.find("ERROR:"), std::string::npos) << run.err;
    } else {
        EXPECT_NE(run.err.find("ERROR: " + c.box + "\n"), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    MainDef, ScriptLine,
    testing::Values(
        // More directions after the animations were made with fewer.
        LineCase{"directions", "(define_unit (id 1) (directions 9))", 0, ""},
        // A larger gadget than its terrain mask, placed from the units file.
        LineCase{"gadget_size", "(define_gadget (id 21) (size_x 9) (size_y 9))", 0, ""},
        // A footprint the map grid cannot hold.
        LineCase{"footprint", "(define_building (id 400) (size_x 60000) (size_y 60000) (terrain 0))", 1,
                 "define_building : size_x 60000 out of range (0..1024)"},
        // A syntax error: what, in which file, at which line; and nothing
        // left allocated at the fatal end.
        LineCase{"syntax", "(define_unit (id 1) (name \"x\")", 1,
                 "data/script/main.def, line " + std::to_string(ScriptLines() + 1) +
                     ": unexpected end of program (a list opened here is not closed)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
