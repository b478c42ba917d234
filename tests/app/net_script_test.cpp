// The network command script's reader: every command form into its record,
// malformed lines refused with their line number, passwords kept out of
// what is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/net_script.h"

namespace qvr {

namespace {

// Uses EXPECT because the ASSERT macros work only in functions returning void. A refusal is
// recorded as a failure and the caller still gets a vector, perhaps an empty one.
std::vector<NetCommand> ParseOk(const std::string& text) {
    std::vector<NetCommand> out;
    std::string error;
    EXPECT_TRUE(ParseNetScript(text, &out, &error)) << text << ": " << error;
    return out;
}

// Falls back to a default command unless the line gives exactly one, so callers never index an
// empty vector.
NetCommand One(const std::string& line) {
    std::vector<NetCommand> out = ParseOk(line);
    return out.size() == 1 ? out[0] : NetCommand{};
}

// Takes just the first count entries, so comparing the vectors checks how many numbers were parsed
// as well as their values.
std::vector<int64_t> Numbers(const NetCommand& c) { return {c.num, c.num + c.count}; }

}  // namespace

TEST(NetScript, EachFormGivesItsOperationAndNumbers) {
    struct Case {
        const char* line;
        NetOp op;
        // 64 bits wide, so that both -1 and 0xFFFFFFFF keep their value.
        std::vector<int64_t> numbers;
    };
    // Only numeric arguments are expected in the list: the name in "join 0 bob" and the hex bytes
    // in "raw 2 6600" are left out. Hex and decimal may mix on one line.
    const Case cases[] = {
        {"init", NetOp::Init, {}},
        {"select -1", NetOp::Select, {-1}},
        {"connect", NetOp::Connect, {}},
        {"connect ipx", NetOp::ConnectIpx, {}},
        {"connect serial 2 57600", NetOp::ConnectSerial, {2, 57600}},
        {"join 0 bob", NetOp::Join, {0}},
        {"players", NetOp::Players, {}},
        {"ready 1", NetOp::Ready, {1}},
        {"value 0xFFFFFFFF", NetOp::Value, {0xFFFFFFFFll}},
        {"toggle 9", NetOp::Toggle, {9}},
        {"joindisable 0", NetOp::JoinDisable, {0}},
        {"fetch", NetOp::Fetch, {}},
        {"start", NetOp::Start, {}},
        {"close", NetOp::Close, {}},
        {"stepback 1", NetOp::StepBack, {1}},
        {"shutdown", NetOp::Shutdown, {}},
        {"guaranteed 1", NetOp::Guaranteed, {1}},
        {"send 100", NetOp::Send, {100}},
        {"send 101", NetOp::Send, {101}},
        {"send 102 3 50 640 320 0x1FF 65535 1", NetOp::Send, {102, 3, 50, 640, 320, 0x1FF, 65535, 1}},
        {"send 103 50", NetOp::Send, {103, 50}},
        {"send 104 0", NetOp::Send, {104, 0}},
        {"send 105 7 10 20 30 40 50", NetOp::Send, {105, 7, 10, 20, 30, 40, 50}},
        {"raw 2 6600", NetOp::Raw, {2}},
        {"dump", NetOp::Dump, {}},
        {"sleep 250", NetOp::Sleep, {250}},
        {"soak 10000 2000 20", NetOp::Soak, {10000, 2000, 20}},
        {"check", NetOp::Check, {}},
        {"rss", NetOp::Rss, {}},
        {"quiet 1", NetOp::Quiet, {1}},
        {"quit", NetOp::Quit, {}},
    };
    for (const Case& k : cases) {
        NetCommand c = One(k.line);
        EXPECT_EQ(c.op, k.op) << k.line;
        EXPECT_EQ(Numbers(c), k.numbers) << k.line;
        // Without a password the echo is the line unchanged.
        EXPECT_EQ(c.echo, k.line);
    }
}

TEST(NetScript, TextsNamesAndPasswordsLandInTheirFields) {
    NetCommand host = One("host S alice 10 secret");
    EXPECT_EQ(host.op, NetOp::Host);
    EXPECT_EQ(host.text, "S");
    EXPECT_EQ(host.player, "alice");
    // The 10 stands between the name and the password on the line, yet it is the only entry in the
    // numbers.
    EXPECT_EQ(Numbers(host), std::vector<int64_t>{10});
    ASSERT_TRUE(host.hasPassword);
    EXPECT_EQ(host.password, "secret");
    EXPECT_FALSE(One("host S alice 10").hasPassword);
    NetCommand join = One("join 1 bob x");
    EXPECT_EQ(join.player, "bob");
    EXPECT_EQ(join.password, "x");
    // A word after connect that is no keyword is taken as the address. With modem the number lands
    // in the same text field, so only the operation tells the two apart.
    EXPECT_EQ(One("connect 127.0.0.1:29500").text, "127.0.0.1:29500");
    EXPECT_EQ(One("connect modem 555-0100").text, "555-0100");
    EXPECT_EQ(One("connect modem 555-0100").op, NetOp::ConnectModem);
    // Chat and server texts are the rest of the line, inner blanks kept.
    EXPECT_EQ(One("chat   hi  there #1").text, "hi  there #1");
    // An empty chat text is accepted, whereas "wait chat" without a text is refused further down.
    EXPECT_EQ(One("chat").text, "");
    EXPECT_EQ(One("serverdata map one").text, "map one");
    // Blanks may separate groups of digits but not split a byte: "01ff 80" gives three bytes,
    // while "abc" is refused for its odd digit.
    EXPECT_EQ(One("raw 0 01ff 80").bytes, (std::vector<uint8_t>{0x01, 0xFF, 0x80}));
    // The time and the word async are each optional, but the time comes first. A missing time
    // reads as 0.
    NetCommand e = One("enumerate 500 async");
    EXPECT_EQ(e.ms, 500u);
    EXPECT_TRUE(e.async);
    EXPECT_FALSE(One("enumerate 500").async);
    EXPECT_TRUE(One("enumerate async").async);
    EXPECT_EQ(One("enumerate").ms, 0u);
}

TEST(NetScript, WaitConditionsAndTheirTimes) {
    struct Case {
        const char* line;
        NetCond cond;
        int64_t n;
        const char* text;
        uint32_t ms;
    };
    // A number left after the condition's own arguments is the time in milliseconds, else 10000
    // applies. In "wait state 4 0" the 4 is the state and the 0 an explicit time, which the
    // default must not replace. A chat text is one word, or several in quotes that are not kept.
    // Conditions without a number must leave num[0] at 0.
    const Case cases[] = {
        {"wait slot 1 taken", NetCond::SlotTaken, 1, "", 10000},
        {"wait slot 9 open 300", NetCond::SlotOpen, 9, "", 300},
        {"wait slot 0 closed", NetCond::SlotClosed, 0, "", 10000},
        {"wait state 4 0", NetCond::State, 4, "", 0},
        {"wait chat hi", NetCond::Chat, 0, "hi", 10000},
        {"wait chat \"<bob> hi there\" 5000", NetCond::Chat, 0, "<bob> hi there", 5000},
        {"wait players 3", NetCond::Players, 3, "", 10000},
        {"wait ingame 20000", NetCond::InGame, 0, "", 20000},
        {"wait lost", NetCond::Lost, 0, "", 10000},
    };
    for (const Case& k : cases) {
        NetCommand c = One(k.line);
        EXPECT_EQ(c.op, NetOp::Wait) << k.line;
        EXPECT_EQ(c.cond, k.cond) << k.line;
        EXPECT_EQ(c.num[0], k.n) << k.line;
        EXPECT_EQ(c.text, k.text) << k.line;
        EXPECT_EQ(c.ms, k.ms) << k.line;
    }
}

TEST(NetScript, CommentsBlankLinesAndLineEndsAreSkippedButCounted) {
    std::vector<NetCommand> out = ParseOk("# host side\n\n  \t\ninit\r\n  connect 127.0.0.1  \r\n#x\nstart");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].line, 4);
    EXPECT_EQ(out[1].line, 5);
    EXPECT_EQ(out[1].text, "127.0.0.1");
    // The blanks around the command and the carriage return are gone from the echo too.
    EXPECT_EQ(out[1].echo, "connect 127.0.0.1");
    EXPECT_EQ(out[2].line, 7);
    EXPECT_TRUE(ParseOk("").empty());
}

TEST(NetScript, MalformedLinesAreRefusedWithTheirNumber) {
    // Many entries sit just outside a limit: 2147483648 is one more than a signed 32-bit number
    // holds, 0x100000000 one more than an unsigned one, and 65536 one more than 16 bits. Others
    // have one argument too few or too many, or a sign where none is allowed, as in "stepback -0".
    const char* const bad[] = {
        "bogus",
        "init now",
        "select",
        "select 2147483648",
        "connect ipx 1",
        "connect modem",
        "connect serial 1",
        "connect a b",
        "enumerate sync",
        "enumerate 10 async more",
        "enumerate -1",
        "host S alice",
        "host S alice ten",
        "host S alice 10 pw extra",
        "join x bob",
        "join 0",
        "ready 2",
        "ready",
        "value -1",
        "value 0x100000000",
        "stepback -0",
        "guaranteed yes",
        "send",
        "send 99",
        "send 106",
        "send 100 1",
        "send 102 1 2 3 4 5 6",
        "send 102 65536 2 3 4 5 6 1",
        "send 102 1 2 3 4 5 6 256",
        "send 103",
        "send 104 0x10000",
        "send 105 1 2 3 4 5",
        "raw",
        "raw 1",
        "raw 1 abc",
        "raw 1 zz",
        "raw -1 00",
        "wait",
        "wait slot 10 taken",
        "wait slot 1 gone",
        "wait slot 1",
        "wait state 5",
        "wait chat",
        "wait chat \"open",
        "wait chat \"\"",
        "wait chat hi there",
        "wait ingame soon",
        "wait players",
        "sleep",
        "sleep 1 2",
        "soak 1000 2000",
        "quiet 2",
        "quit now",
        "value 0x",
        "value 0x-1",
        "value +5",
        "value 1e3",
    };
    for (const char* line : bad) {
        std::vector<NetCommand> out;
        std::string error;
        // The bad line comes third, after a valid command and a comment. This shows that comments
        // count as lines and that the init already parsed is dropped from the output on failure.
        std::string text = std::string("init\n# a comment\n") + line + "\nstart\n";
        EXPECT_FALSE(ParseNetScript(text, &out, &error)) << line;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << line << " -> " << error;
        EXPECT_TRUE(out.empty()) << line;
    }
    std::vector<NetCommand> out;
    std::string error;
    // The explicit length is needed because a plain C string would stop at the NUL. Five
    // characters of the first line, six of "chat a" and the NUL make 12, so the text ends right at
    // the NUL.
    EXPECT_FALSE(ParseNetScript(std::string("init\nchat a\0b\n", 12), &out, &error));
    EXPECT_EQ(error, "line 2: a NUL byte");
}

TEST(NetScript, APasswordIsNeverShown) {
    const char* const password = "Tr0ub4dor";
    for (std::string line : {"host S alice 10 Tr0ub4dor", "join 0 bob Tr0ub4dor"}) {
        NetCommand c = One(line);
        EXPECT_EQ(c.password, password);
        EXPECT_EQ(c.echo.find(password), std::string::npos) << c.echo;
        // The stars stand in for the whole last word, and their number does not follow the
        // password's length: five letters give three stars below as well.
        EXPECT_EQ(c.echo.substr(c.echo.size() - 4), " ***") << c.echo;
    }
    // A password that also stands earlier on the line: only the password
    // itself is hidden.
    EXPECT_EQ(One("host alice alice 10 alice").echo, "host alice alice 10 ***");
    // A malformed line says what is expected, never what it held.
    for (const char* line : {"host S alice ten Tr0ub4dor", "join x bob Tr0ub4dor", "join 0 bob Tr0ub4dor more"}) {
        std::vector<NetCommand> out;
        std::string error;
        // The three lines fail at different places: on a bad number before the password, with a
        // name in between or not, and on an extra word after it.
        EXPECT_FALSE(ParseNetScript(line, &out, &error));
        EXPECT_EQ(error.find(password), std::string::npos) << error;
    }
}

}  // namespace qvr
