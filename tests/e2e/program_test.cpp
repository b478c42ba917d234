// The real qvr program, run headless through the test harness.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

extern char** environ;

namespace {

const std::string kProgram = std::string(QVR_GAME_DIR) + "/qvr";

// A folder of the test's own: the runtime folder of the single-instance
// lock, the data root and the outputs.
std::string MakeFolder(const std::string& name) {
    std::string dir = testing::TempDir() + "qvr_e2e_" + name + "_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    chmod(dir.c_str(), 0700);
    return dir;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Child {
    pid_t pid = -1;
    std::string stderrPath;
};

// Starts qvr headless with `args`, its stderr into a file, the lock in
// `runtime`, and no settings taken from the test's own environment.
Child Start(const std::string& runtime, const std::vector<std::string>& args, const std::string& tag) {
    Child run;
    run.stderrPath = runtime + "/" + tag + ".stderr";
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QVR_", 4) && std::strncmp(*e, "XDG_", 4) && std::strncmp(*e, "HOME=", 5) &&
            std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "WAYLAND_", 8))
            env.push_back(*e);
    std::vector<std::string> argv = {kProgram, "--headless", "--data", runtime};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (auto& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&run.pid, kProgram.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The exit code, or -1 when the program did not exit normally.
int Wait(const Child& run) {
    int status = 0;
    if (waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The RGB pixels of a PNG file as the harness writes it (8-bit RGB, one
// zlib stream, rows without a filter); empty when it is not one.
std::vector<uint8_t> PngPixels(const std::string& png, uint32_t* width, uint32_t* height) {
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) return {};
    *width = be32(16);
    *height = be32(20);
    std::string packed;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = be32(at);
        if (at + 12 + length > png.size()) return {};
        if (png.compare(at + 4, 4, "IDAT") == 0) packed += png.substr(at + 8, length);
        at += 12 + length;
    }
    std::vector<uint8_t> raw(size_t(*height) * (1 + size_t(*width) * 3));
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
        rawSize != raw.size())
        return {};
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < *height; ++y) {
        const uint8_t* row = raw.data() + y * (1 + size_t(*width) * 3);
        if (row[0] != 0) return {};
        pixels.insert(pixels.end(), row + 1, row + 1 + size_t(*width) * 3);
    }
    return pixels;
}

std::string Script(const std::string& runtime, const std::string& text) {
    std::string path = runtime + "/input.txt";
    std::ofstream(path) << text;
    return path;
}

}  // namespace

TEST(Program, ShowsAFrameAndEscQuitsNormally) {
    std::string dir = MakeFolder("esc");
    std::string input = Script(dir, "pass 30 keydown ESCAPE\npass 40 keyup ESCAPE\n");
    std::string shot = dir + "/frame.png";
    Child run = Start(dir, {"--log-stderr", "--input", input, "--shot", "20:" + shot, "--passes", "100000"}, "esc");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_EQ(LastLine(err), "PROGRAM STOPPED NORMAL") << err;
    // The frame: black, with the program's name near the middle.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels = PngPixels(ReadFile(shot), &width, &height);
    ASSERT_EQ(width, 800u) << err;
    ASSERT_EQ(height, 600u);
    ASSERT_EQ(pixels.size(), 800u * 600u * 3u);
    int lit = 0, litNearName = 0;
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) {
            bool on = pixels[(y * 800 + x) * 3] || pixels[(y * 800 + x) * 3 + 1] || pixels[(y * 800 + x) * 3 + 2];
            lit += on;
            litNearName += on && x >= 380 && x < 420 && y >= 290 && y < 310;
        }
    EXPECT_GT(litNearName, 10);
    EXPECT_EQ(lit, litNearName);
}

TEST(Program, BothPixelFormatsStartAndStop) {
    std::string dir = MakeFolder("555");
    Child run = Start(dir, {"--rgb555", "--log-stderr", "--passes", "50"}, "rgb555");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    EXPECT_EQ(LastLine(ReadFile(run.stderrPath)), "PROGRAM STOPPED NORMAL");
}

TEST(Program, DisplayWithoutTheModeGivesTheResolutionMessage) {
    std::string dir = MakeFolder("mode");
    Child run = Start(dir, {"--no-display-mode", "--log-stderr", "--passes", "50"}, "mode");
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(Wait(run), 0);
    std::string err = ReadFile(run.stderrPath);
    EXPECT_NE(err.find("Qvr: Your video hardware does not support the needed resolution (800 X 600 X 16bpp)!"),
              std::string::npos)
        << err;
    // Nothing after it was set up: no display, so no stop line either.
    EXPECT_EQ(err.find("PROGRAM STOPPED NORMAL"), std::string::npos) << err;
}

TEST(Program, SecondCopyEndsAndLeavesTheFirstRunning) {
    std::string dir = MakeFolder("second");
    std::string started = dir + "/started.png";
    // The first copy runs until it is told to stop; its screenshot says it
    // owns the lock and runs its main loop.
    Child first = Start(dir, {"--shot", "2:" + started}, "first");
    ASSERT_GT(first.pid, 0);
    // However the test ends, the first copy goes with it.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } reaper{first.pid};
    struct stat st;
    for (int i = 0; i < 3000 && stat(started.c_str(), &st) != 0; ++i) usleep(10000);
    ASSERT_EQ(stat(started.c_str(), &st), 0) << ReadFile(first.stderrPath);
    Child second = Start(dir, {"--log-stderr"}, "second");
    ASSERT_GT(second.pid, 0);
    EXPECT_EQ(Wait(second), 0);
    EXPECT_EQ(ReadFile(second.stderrPath), "");  // it shows nothing
    // The first copy is still there.
    int status = 0;
    EXPECT_EQ(waitpid(first.pid, &status, WNOHANG), 0);
}
