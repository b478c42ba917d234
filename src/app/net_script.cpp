// The network command script's reader: text into a list of commands,
// nothing run. A malformed line refuses the whole script.
#include "app/net_script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qvr {

namespace {

// The time-out for a `wait` line that gives none of its own: ten seconds.
constexpr uint32_t kDefaultWaitMs = 10000;

// The words of one line, taken from the left; the rest of the line stays
// available for the commands whose last argument is free text.
struct LineReader {
    // Held by reference, so the string must outlive the reader.
    const std::string& line;
    // Index of the next unread character. It only moves forward, so a command's helpers can share
    // one reader, each taking up where the last one stopped.
    size_t at = 0;

    void SkipBlanks() {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    }
    bool AtEnd() {
        SkipBlanks();
        return at >= line.size();
    }
    // Takes the next run of non-blank characters. At the end of the line it returns false and
    // leaves *out empty, which is how callers notice a missing or an omitted optional argument.
    bool Word(std::string* out) {
        SkipBlanks();
        size_t from = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        out->assign(line, from, at - from);
        return at > from;
    }
    // Everything after the blanks that follow the command word.
    std::string Rest() {
        SkipBlanks();
        // With nothing left this is an empty string, which `chat` and `serverdata` accept. Quotes
        // are not special here and stay in the text.
        std::string rest = line.substr(at);
        at = line.size();
        return rest;
    }
    // One word, or a text in double quotes (no escapes).
    bool WordOrQuoted(std::string* out) {
        SkipBlanks();
        if (at >= line.size() || line[at] != '"') return Word(out);
        size_t close = line.find('"', at + 1);
        if (close == std::string::npos) return false;
        // Drops both quotes: in `wait chat "hi there"` they stand at 10 and 19, so 19 - 10 - 1 = 8
        // characters are taken from 11 on.
        out->assign(line, at + 1, close - at - 1);
        at = close + 1;
        return true;
    }
};

// The whole word must be one number within [min, max]: decimal with an optional minus, or hex
// after 0x. "0x1F" gives 31; "12a", "+5", "-" and "-0x10" are refused. *out is written only on
// success.
bool ParseNumber(const std::string& word, int64_t min, int64_t max, int64_t* out) {
    bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    // strtoll would take a sign or blanks where a digit must stand.
    char first = hex ? word[2] : word.empty() ? '\0' : word[0] == '-' && word.size() > 1 ? word[1] : word[0];
    if (!std::isxdigit(static_cast<unsigned char>(first)) || (!hex && !std::isdigit(static_cast<unsigned char>(first))))
        return false;
    // The range check alone would let "-0" through as 0; fields that cannot be negative take no
    // minus at all.
    if (word[0] == '-' && min >= 0) return false;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(word.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // A nonzero *end means characters were left over after the digits.
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

// Two digits make a byte, high digit first: "0aFF" appends 10 and 255. Bytes are added to what
// *out already holds, so several words build one message. A bad digit can leave earlier bytes
// behind; ParseNetScript then drops the whole record.
bool ParseHexBytes(const std::string& word, std::vector<uint8_t>* out) {
    if (word.size() % 2) return false;
    for (size_t i = 0; i < word.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = word[k];
            int digit = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        out->push_back(uint8_t(value));
    }
    return true;
}

// The argument lists of the kinds `send` knows: each field's largest value.
struct SendShape {
    int64_t kind;
    // How many numbers must follow the kind; ReadNumbers reads no further into max than this.
    int fields;
    int64_t max[7];
};
constexpr int64_t kU8 = 0xFF, kU16 = 0xFFFF, kU32 = 0xFFFFFFFFll;
// ReadSend stores the kind in num[0] ahead of these fields, so the seven of 102 make eight
// numbers, the most that a line yields.
const SendShape kSendShapes[] = {
    {100, 0, {}},
    {101, 0, {}},
    {102, 7, {kU16, kU16, kU32, kU32, kU16, kU16, kU8}},  // type id x y frame hp mirrored
    {103, 1, {kU16}},                                    // id
    {104, 1, {kU16}},                                    // first id
    {105, 6, {kU16, kU16, kU16, kU16, kU16, kU16}},      // type x y height tx ty
};

// The fixed shapes: a word, then numbers each within its range.
struct Shape {
    const char* word;
    NetOp op;
    int fields;
    // One range serves all fields of a row, so a command whose fields differ in range needs a
    // reader of its own.
    int64_t min, max;  // every field's range
    const char* usage;
};
constexpr int64_t kI32Min = -2147483648ll, kI32Max = 2147483647ll;
const Shape kShapes[] = {
    {"init", NetOp::Init, 0, 0, 0, "init"},
    {"select", NetOp::Select, 1, kI32Min, kI32Max, "select INDEX"},
    {"players", NetOp::Players, 0, 0, 0, "players"},
    {"ready", NetOp::Ready, 1, 0, 1, "ready 0|1"},
    {"value", NetOp::Value, 1, 0, kU32, "value N"},
    {"toggle", NetOp::Toggle, 1, kI32Min, kI32Max, "toggle SLOT"},
    {"joindisable", NetOp::JoinDisable, 1, 0, 1, "joindisable 0|1"},
    {"fetch", NetOp::Fetch, 0, 0, 0, "fetch"},
    {"start", NetOp::Start, 0, 0, 0, "start"},
    {"close", NetOp::Close, 0, 0, 0, "close"},
    {"stepback", NetOp::StepBack, 1, 0, 1, "stepback 0|1"},
    {"shutdown", NetOp::Shutdown, 0, 0, 0, "shutdown"},
    {"guaranteed", NetOp::Guaranteed, 1, 0, 1, "guaranteed 0|1"},
    {"dump", NetOp::Dump, 0, 0, 0, "dump"},
    {"sleep", NetOp::Sleep, 1, 0, kU32, "sleep MS"},
    {"soak", NetOp::Soak, 3, 0, 1000000, "soak MS N102 N104"},
    {"check", NetOp::Check, 0, 0, 0, "check"},
    {"rss", NetOp::Rss, 0, 0, 0, "rss"},
    {"quiet", NetOp::Quiet, 1, 0, 1, "quiet 0|1"},
    {"quit", NetOp::Quit, 0, 0, 0, "quit"},
};

// Reads `fields` numbers, each within [min, max], after the command word;
// nothing may follow them.
bool ReadNumbers(LineReader* in, int fields, const int64_t* min, const int64_t* max, NetCommand* c) {
    std::string word;
    for (int i = 0; i < fields; ++i) {
        // Numbers go in from c->count on, so a caller that has already stored one (ReadSend's
        // kind) sets count to 1 first and the fields follow it.
        if (!in->Word(&word) || !ParseNumber(word, min[i], max[i], &c->num[c->count])) return false;
        ++c->count;
    }
    return in->AtEnd();
}

bool ReadFixed(const Shape& s, LineReader* in, NetCommand* c) {
    // Room for eight fields; the widest row, `soak`, has three.
    int64_t min[8], max[8];
    for (int i = 0; i < s.fields; ++i) min[i] = s.min, max[i] = s.max;
    if (!ReadNumbers(in, s.fields, min, max, c)) return false;
    // The table's range for the field fits 32 bits, so the cast loses nothing. The number also
    // stays in num[0].
    if (c->op == NetOp::Sleep) c->ms = uint32_t(c->num[0]);
    if (c->op == NetOp::Soak) c->ms = uint32_t(c->num[0]);
    return true;
}

bool ReadConnect(LineReader* in, NetCommand* c) {
    std::string word;
    // The op stays Connect and the text empty.
    if (!in->Word(&word)) return true;  // the default host
    if (word == "ipx") {
        c->op = NetOp::ConnectIpx;
        return in->AtEnd();
    }
    if (word == "modem") {
        c->op = NetOp::ConnectModem;
        return in->Word(&c->text) && in->AtEnd();
    }
    if (word == "serial") {
        c->op = NetOp::ConnectSerial;
        const int64_t min[2] = {0, 0}, max[2] = {kU32, kU32};
        return ReadNumbers(in, 2, min, max, c);
    }
    // Any word other than the three above is taken as the host, unchecked.
    c->text = word;
    return in->AtEnd();
}

bool ReadEnumerate(LineReader* in, NetCommand* c) {
    std::string word;
    c->ms = 0;  // the service's own time-out
    if (in->Word(&word)) {
        int64_t ms = 0;
        // The first word may be the time-out or already "async"; a word that is no number falls
        // through to the test below. "enumerate 500 async" sets both, while "enumerate async 500"
        // fails at the end check.
        if (ParseNumber(word, 0, kU32, &ms)) {
            c->ms = uint32_t(ms);
            if (!in->Word(&word)) return true;
        }
        if (word != "async") return false;
        c->async = true;
    }
    return in->AtEnd();
}

// host NAME PLAYER MAX [PASSWORD], join INDEX PLAYER [PASSWORD].
bool ReadHostOrJoin(LineReader* in, NetCommand* c) {
    std::string word;
    bool host = c->op == NetOp::Host;
    // The first argument differs: `host` takes a name into text, `join` an index into num[0]. For
    // `host`, num[0] is filled after the player name, with MAX.
    if (host ? !in->Word(&c->text) : !in->Word(&word) || !ParseNumber(word, kI32Min, kI32Max, &c->num[0]))
        return false;
    if (!host) c->count = 1;
    if (!in->Word(&c->player)) return false;
    if (host) {
        if (!in->Word(&word) || !ParseNumber(word, 0, kU32, &c->num[0])) return false;
        c->count = 1;
    }
    // A missing password is no error: Word returns false and hasPassword stays false.
    c->hasPassword = in->Word(&c->password);
    return in->AtEnd();
}

bool ReadSend(LineReader* in, NetCommand* c) {
    std::string word;
    if (!in->Word(&word)) return false;
    for (const SendShape& s : kSendShapes) {
        // With min and max both set to the kind, the parse succeeds only for that value, in either
        // notation: "0x66" also selects 102. Once a row matches, its field list decides and no
        // other row is tried.
        if (!ParseNumber(word, s.kind, s.kind, &c->num[0])) continue;
        c->count = 1;
        const int64_t min[7] = {};
        return ReadNumbers(in, s.fields, min, s.max, c);
    }
    return false;
}

bool ReadRaw(LineReader* in, NetCommand* c) {
    std::string word;
    if (!in->Word(&word) || !ParseNumber(word, 0, kU32, &c->num[0])) return false;
    c->count = 1;
    while (in->Word(&word))
        if (!ParseHexBytes(word, &c->bytes)) return false;
    // A destination without data is refused, so a Raw record holds at least one byte.
    return !c->bytes.empty();
}

bool ReadWait(LineReader* in, NetCommand* c) {
    std::string word;
    int64_t n = 0;
    if (!in->Word(&word)) return false;
    if (word == "slot") {
        std::string which;
        if (!in->Word(&word) || !ParseNumber(word, 0, 9, &n) || !in->Word(&which)) return false;
        if (which == "taken") c->cond = NetCond::SlotTaken;
        else if (which == "open") c->cond = NetCond::SlotOpen;
        else if (which == "closed") c->cond = NetCond::SlotClosed;
        else return false;
    } else if (word == "state" || word == "players") {
        c->cond = word == "state" ? NetCond::State : NetCond::Players;
        std::string value;
        // A state is limited to 0..4; a player count may be any 32-bit value.
        if (!in->Word(&value) || !ParseNumber(value, 0, word == "state" ? 4 : kU32, &n)) return false;
    } else if (word == "chat") {
        c->cond = NetCond::Chat;
        // Text with blanks needs quotes, as a time-out may follow it. An empty "" is refused.
        if (!in->WordOrQuoted(&c->text) || c->text.empty()) return false;
    } else if (word == "ingame") {
        c->cond = NetCond::InGame;
    } else if (word == "lost") {
        c->cond = NetCond::Lost;
    } else {
        return false;
    }
    // The slot, state or player count; conditions without a number store 0, so num[0] is set for
    // every wait. `wait slot 3 open 500` ends as SlotOpen, num[0] = 3, ms = 500.
    c->num[0] = n;
    c->count = 1;
    c->ms = kDefaultWaitMs;
    if (in->Word(&word)) {
        int64_t ms = 0;
        if (!ParseNumber(word, 0, kU32, &ms)) return false;
        c->ms = uint32_t(ms);
    }
    return in->AtEnd();
}

// The usage shown for a malformed line of the commands with free forms.
const char* Usage(NetOp op) {
    // Chat and ServerData have no case because they accept any text and so never fail.
    switch (op) {
    case NetOp::Connect: return "connect [HOST[:PORT]] | connect ipx | connect modem PHONE | connect serial PORT BAUD";
    case NetOp::Enumerate: return "enumerate [MS] [async]";
    case NetOp::Host: return "host NAME PLAYER MAX [PASSWORD]";
    case NetOp::Join: return "join INDEX PLAYER [PASSWORD]";
    case NetOp::Send: return "send 100|101 | send 102 TYPE ID X Y FRAME HP MIRRORED | send 103 ID | send 104 FIRST | "
                             "send 105 TYPE X Y HEIGHT TX TY";
    case NetOp::Raw: return "raw TO HEX...";
    case NetOp::Wait: return "wait slot N taken|open|closed | state N | chat TEXT | players N | ingame | lost, then [MS]";
    default: return "";
    }
}

// One line's command; false with the reason.
bool ParseLine(const std::string& line, NetCommand* c, std::string* reason) {
    LineReader in{line};
    std::string word;
    // The result can be ignored: ParseNetScript has already found a first word on this line.
    in.Word(&word);
    for (const Shape& s : kShapes) {
        if (word != s.word) continue;
        // Set before ReadFixed, which looks at the op to fill ms.
        c->op = s.op;
        if (ReadFixed(s, &in, c)) return true;
        *reason = std::string("expected \"") + s.usage + "\"";
        return false;
    }
    bool ok = false;
    if (word == "connect") {
        c->op = NetOp::Connect;
        ok = ReadConnect(&in, c);
        // ReadConnect may have changed the op to the modem, serial or IPX form, for which Usage
        // has no text.
        if (!ok) c->op = NetOp::Connect;
    } else if (word == "enumerate") {
        c->op = NetOp::Enumerate;
        ok = ReadEnumerate(&in, c);
    } else if (word == "host" || word == "join") {
        c->op = word == "host" ? NetOp::Host : NetOp::Join;
        ok = ReadHostOrJoin(&in, c);
    } else if (word == "serverdata" || word == "chat") {
        c->op = word == "chat" ? NetOp::Chat : NetOp::ServerData;
        c->text = in.Rest();
        ok = true;
    } else if (word == "send") {
        c->op = NetOp::Send;
        ok = ReadSend(&in, c);
    } else if (word == "raw") {
        c->op = NetOp::Raw;
        ok = ReadRaw(&in, c);
    } else if (word == "wait") {
        c->op = NetOp::Wait;
        ok = ReadWait(&in, c);
    } else {
        *reason = "unknown command \"" + word + "\"";
        return false;
    }
    if (!ok) *reason = std::string("expected \"") + Usage(c->op) + "\"";
    return ok;
}

}  // namespace

// All or nothing: the first bad line empties *out and sets *error, and on success *error is left
// untouched. An empty text succeeds with no commands.
bool ParseNetScript(const std::string& text, std::vector<NetCommand>* out, std::string* error) {
    out->clear();
    size_t at = 0;
    // Blank and comment lines count too, so numbers match what an editor shows. A final newline
    // starts no further line.
    for (int number = 1; at < text.size(); ++number) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Also handles CRLF files. The password replacement below relies on the line ending with
        // its last word.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        std::string reason;
        // A fresh record for each line, as the readers count up from count 0 and set only the
        // fields they use.
        NetCommand c = {};
        c.line = number;
        // Tested before comments are skipped, so a NUL is refused there too. In a number it would
        // end strtoll's input early and hide what follows.
        if (line.find('\0') != std::string::npos) {
            reason = "a NUL byte";
        } else {
            LineReader first{line};
            std::string word;
            if (!first.Word(&word) || word[0] == '#') continue;
            if (ParseLine(line, &c, &reason)) {
                // Drops the indentation, as the first word begins at the first non-blank
                // character.
                c.echo = line.substr(line.find(word));
                // The password is the last word, so searching from the right finds it even when it
                // also occurs earlier: "join 1 ann ann" becomes "join 1 ann ***".
                if (c.hasPassword) c.echo.replace(c.echo.rfind(c.password), c.password.size(), "***");
                out->push_back(std::move(c));
                continue;
            }
        }
        *error = "line " + std::to_string(number) + ": " + reason;
        out->clear();
        return false;
    }
    return true;
}

}  // namespace qvr
