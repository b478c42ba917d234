// qvr-lisp starts without the game's display and sound libraries: the
// dynamic loader, asked for the list of what it would load, names no SDL
// (mapping SDL's libraries was most of the runner's start-up).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qvr::test {
namespace {

TEST(LispRunner, LoadsNoSdl) {
    std::string command = std::string("LD_TRACE_LOADED_OBJECTS=1 ") + QVR_LISP_RUNNER + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
    ASSERT_NE(out.find("libc.so"), std::string::npos) << out;
    EXPECT_EQ(out.find("libSDL"), std::string::npos) << out;
}

}  // namespace
}  // namespace qvr::test
