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
    // The frame: an 800 x 600 picture.
    std::string png = ReadFile(shot);
    ASSERT_GE(png.size(), 24u) << err;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 600u);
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
