// Running the real qvr program headless through the test harness: a folder
// of the test's own, the child process, its stderr and its screenshots.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

extern char** environ;

namespace e2e {

const std::string kProgram = std::string(QVR_GAME_DIR) + "/qvr";

// A folder of the test's own: the runtime folder of the single-instance
// lock, the data root and the outputs. It starts empty: a folder an earlier
// run left under the same process id is removed first.
inline std::string MakeFolder(const std::string& name) {
    std::string dir = testing::TempDir() + "qvr_e2e_" + name + "_" + std::to_string(getpid());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    mkdir(dir.c_str(), 0700);
    chmod(dir.c_str(), 0700);
    return dir;
}

inline std::string ReadFile(const std::string& path) {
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
// `runtime`, and no settings taken from the test's own environment. Not
// headless it finds no display: none is passed on, nor an SDL driver, but
// `extraEnv` may name one. A `workDir` becomes the child's working
// directory (else it keeps the test's).
inline Child Start(const std::string& runtime, const std::vector<std::string>& args, const std::string& tag,
                   bool headless = true, const std::vector<std::string>& extraEnv = {},
                   const std::string& workDir = {}) {
    Child run;
    run.stderrPath = runtime + "/" + tag + ".stderr";
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QVR_", 4) && std::strncmp(*e, "XDG_", 4) && std::strncmp(*e, "HOME=", 5) &&
            std::strncmp(*e, "DISPLAY=", 8) && std::strncmp(*e, "WAYLAND_", 8) &&
            std::strncmp(*e, "SDL_VIDEODRIVER=", 16))
            env.push_back(*e);
    std::vector<std::string> argv = {kProgram, "--data", runtime};
    if (headless) argv.insert(argv.begin() + 1, "--headless");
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
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    if (posix_spawn(&run.pid, kProgram.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The exit code, or -1 when the program did not exit normally.
inline int Wait(const Child& run) {
    int status = 0;
    if (waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

inline std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The RGB pixels of a PNG file as the harness writes it (8-bit RGB, one
// zlib stream, rows without a filter); empty when it is not one.
inline std::vector<uint8_t> PngPixels(const std::string& png, uint32_t* width, uint32_t* height) {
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

// Writes `text` as the file `name` in `dir`; its path.
inline std::string WriteScript(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

inline std::string Script(const std::string& runtime, const std::string& text) {
    return WriteScript(runtime, "input.txt", text);
}

// A screenshot as 0x00RRGGBB pixels; empty when the file is missing or not
// one the harness writes.
struct Screen {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Ok() const { return width == 800 && height == 600 && rgb.size() == 800u * 600u * 3u; }
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

inline Screen ReadScreen(const std::string& path) {
    Screen s;
    s.rgb = PngPixels(ReadFile(path), &s.width, &s.height);
    return s;
}

}  // namespace e2e
