// The network command script's runner: one command after another before
// each main-loop pass, the session's messages received from state 3 on,
// and a stderr line for every result and every received message.
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "app/net_script.h"
#include "game/game.h"
#include "game/net_messages.h"
#include "net/session.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "platform/wave_format.h"
#include "platform/window.h"
#include "shell/globals.h"
#include "world/map.h"
#include "world/objects.h"

namespace qvr {

namespace {

// The runner's state: the commands, the next one, and what a pausing one
// has done so far.
struct NetScriptRun {
    std::vector<NetCommand> commands;
    // Index into commands. A command that ends the script early sets it to commands.size(), which
    // RunNetScript notices as a change it did not make itself.
    size_t next = 0;
    // Set only after the whole script has parsed. While it is false RunNetScript returns at once
    // and receives no session messages either.
    bool loaded = false;
    bool started = false;     // the front end has been up
    bool pausing = false;     // commands[next] has begun and waits
    uint64_t pauseStart = 0;  // its start, in monotonic microseconds
    // A failed send counts in its sent counter as well as in failed. sent102 also serves as the
    // number of the next kind 102 message.
    uint64_t sent102 = 0, sent104 = 0, failed = 0;  // the soak's sends
    bool quiet = false;
    // Nothing but LoadNetScript clears it, so "wait lost" is met at once after any earlier loss.
    bool lost = false;        // the session was lost
    // Kept so that a failure repeated pass after pass is said once.
    HRESULT lastReceive = 0;
};
NetScriptRun g_run;

// Declared apart from its body because the format attribute, which has the compiler check the
// arguments against the format, goes on a declaration.
void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off; the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "net: %s\n", text);
}

const char* ResultName(HRESULT r) {
    struct Name {
        HRESULT code;
        const char* name;
    };
    static const Name names[] = {
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {NET_ERR_UNAVAILABLE, "NET_ERR_UNAVAILABLE"},
        {NET_ERR_NOSESSION, "NET_ERR_NOSESSION"},
        {NET_ERR_FULL, "NET_ERR_FULL"},
        {NET_ERR_PASSWORD, "NET_ERR_PASSWORD"},
        {NET_ERR_TIMEOUT, "NET_ERR_TIMEOUT"},
        {NET_ERR_SESSIONLOST, "NET_ERR_SESSIONLOST"},
        {NET_ERR_INVALIDPLAYER, "NET_ERR_INVALIDPLAYER"},
        {NET_ERR_TOOBIG, "NET_ERR_TOOBIG"},
        {NET_ERR_NOCONNECTION, "NET_ERR_NOCONNECTION"},
        {NET_ERR_INVALIDPARAMS, "NET_ERR_INVALIDPARAMS"},
        {DPERR_NOMESSAGES, "DPERR_NOMESSAGES"},
        {DPERR_BUFFERTOOSMALL, "DPERR_BUFFERTOOSMALL"},
        {DPERR_CONNECTING, "DPERR_CONNECTING"},
    };
    // Every non-negative code counts as success. A failure not in the table becomes "failed", and
    // the number the callers print beside it tells which it was.
    if (r >= 0) return "ok";
    for (const Name& n : names)
        if (n.code == r) return n.name;
    return "failed";
}

// "<command>: ok" or its failure by name and number.
void SayResult(const NetCommand& c, HRESULT r) {
    // A loss may first show as the result of a command, so it is noted here as well as when a
    // message or ReceiveMessages reports it.
    if (r == NET_ERR_SESSIONLOST) g_run.lost = true;
    if (r >= 0)
        Say("%s: ok", c.echo.c_str());
    else
        Say("%s: %s (%" PRId32 ")", c.echo.c_str(), ResultName(r), r);
}

// A text of at most `size` bytes that may lack its terminating zero, as
// shown: a control character another player sent could drive the terminal,
// so each becomes '?'.
std::string Shown(const char* text, size_t size) {
    // strnlen stops at the first zero or at size, so a name that fills its whole field is not read
    // past its end.
    std::string shown(text, strnlen(text, size));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}

// The session's observer: one line per message ReceiveMessages takes.
void OnReceived(uint32_t from, const uint8_t* message, uint32_t size) {
    uint32_t kind = size >= 4 ? LoadLe32(message) : 0;
    // Comes before the quiet test, so "quiet 1" does not keep "wait lost" from being met. Only
    // sender 0, the system, counts: a player's message may begin with the same number.
    if (from == 0 && kind == DPSYS_SESSIONLOST) g_run.lost = true;
    if (g_run.quiet) return;
    if (size < 4) {
        Say("received %" PRIu32 " bytes from %" PRIu32, size, from);
    } else if (from != 0) {
        Say("received kind %" PRIu32 " from %" PRIu32 " (%" PRIu32 " bytes)", kind, from, size);
    } else if (kind == DPSYS_CREATEPLAYERORGROUP && size >= sizeof(NetMsgCreatePlayer)) {
        // The size test in the branch condition must come before this cast, since the message can
        // be shorter than the structure.
        const auto* m = reinterpret_cast<const NetMsgCreatePlayer*>(message);
        Say("received player %" PRIu32 " \"%s\" joined", LoadLe32(message + 4),
            Shown(m->name, sizeof m->name).c_str());
    } else if (kind == DPSYS_DESTROYPLAYERORGROUP && size >= 8) {
        Say("received player %" PRIu32 " left", LoadLe32(message + 4));
    } else if (kind == DPSYS_CHAT && size >= sizeof(NetMsgChat)) {
        // The text follows the fixed part of the message and takes the rest of its bytes; Shown is
        // given just that length, so a missing terminating zero does no harm.
        Say("received chat from %" PRIu32 ": %s", LoadLe32(message + 4),
            Shown(reinterpret_cast<const char*>(message) + sizeof(NetMsgChat), size - sizeof(NetMsgChat)).c_str());
    } else if (kind == DPSYS_SESSIONLOST) {
        Say("received session lost");
    } else {
        // Known system kinds that are too short for their layout end up here too, reported by
        // number without their fields being read.
        Say("received system kind %" PRIu32 " (%" PRIu32 " bytes)", kind, size);
    }
}

bool SlotIs(int slot, uint32_t state) {
    const NetSession& s = g_netSession;
    // Without a slot table the answer is false for every state, so waiting for "open" is not met
    // merely because there is no session yet. The slot index must already lie within the table.
    return s.state >= 3 && s.slots && (s.slots[slot].flags & SLOT_STATE_MASK) == state;
}

bool ChatHolds(const std::string& text) {
    const NetSession& s = g_netSession;
    // Searches the whole history, so a line that arrived before the wait began also meets it.
    for (int i = 0; i < s.chatCount && i < kChatLines; ++i)
        if (s.chatLines[i] && std::strstr(s.chatLines[i], text.c_str())) return true;
    return false;
}

bool CondHolds(const NetCommand& c) {
    switch (c.cond) {
    case NetCond::SlotTaken: return SlotIs(int(c.num[0]), SLOT_TAKEN);
    case NetCond::SlotOpen: return SlotIs(int(c.num[0]), SLOT_OPEN);
    case NetCond::SlotClosed: return SlotIs(int(c.num[0]), SLOT_CLOSED);
    case NetCond::State: return g_netSession.state == c.num[0];
    case NetCond::Chat: return ChatHolds(c.text);
    case NetCond::Players:
        // The order of the tests matters: the players are enumerated anew on each check, and the
        // count is compared only after that succeeded. A failed enumeration means "not yet", not
        // an error.
        return g_netSession.state >= 3 && g_netSession.EnumeratePlayers() >= 0 && g_netSession.playerCount == c.num[0];
    case NetCond::InGame: return g_gameState == GAME_STATE_IN_GAME;
    case NetCond::Lost: return g_run.lost;
    }
    return false;
}

// Whole milliseconds, rounded down: 1,999 microseconds give 1. pauseStart belongs to the current
// command, as RunNetScript sets it before the command's first call.
uint64_t PausedMs() { return (MonotonicMicros() - g_run.pauseStart) / 1000; }

void SayConnections() {
    for (int i = 0; i < g_netSession.connectionCount; ++i)
        Say("connection %d \"%s\"", i, Shown(g_netSession.connections[i].name, 256).c_str());
}

void SaySessions() {
    for (int i = 0; i < g_netSession.sessionCount; ++i) {
        const NetSessionEntry& e = g_netSession.sessions[i];
        Say("session %d \"%s\" %" PRIu32 "/%" PRIu32 " players", i, Shown(e.name, sizeof e.name).c_str(),
            e.currentPlayers, e.maxPlayers);
    }
}

void SayPlayers() {
    for (int i = 0; i < g_netSession.playerCount; ++i) {
        const NetPlayerEntry& p = g_netSession.players[i];
        Say("player %" PRIu32 " \"%s\"", p.id, Shown(p.name, sizeof p.name).c_str());
    }
}

void Dump() {
    const NetSession& s = g_netSession;
    Say("state %u, host %u, own slot %" PRId32 ", own player %" PRIu32 " \"%s\", ready %u", s.state, s.isHost, s.ownSlot,
        s.ownPlayerId, Shown(s.playerName, sizeof s.playerName).c_str(), s.ownReady);
    // Indexed by the masked slot flags, so the order here must follow the values of the slot
    // states; a value above 2 is shown as "?".
    static const char* const states[] = {"open", "closed", "taken"};
    for (int i = 0; s.state >= 3 && s.slots && i < kLobbySlots; ++i) {
        const LobbySlot& slot = s.slots[i];
        uint32_t state = slot.flags & SLOT_STATE_MASK;
        Say("slot %d %s%s \"%s\" player %" PRId32 " value %" PRIu32, i, state <= 2 ? states[state] : "?",
            slot.flags & SLOT_READY ? " ready" : "", Shown(slot.name, sizeof slot.name).c_str(),
            int32_t(slot.player), slot.value);
    }
    // SIZE_MAX sets no bound, so these lines must be zero-terminated, unlike the fixed name fields
    // above.
    for (int i = 0; i < s.chatCount && i < kChatLines; ++i)
        if (s.chatLines[i]) Say("chat %d: %s", i, Shown(s.chatLines[i], SIZE_MAX).c_str());
    if (g_gameState == GAME_STATE_IN_GAME && g_game.lastSimTick == 0) Say("in game, no simulation step yet");
    else if (g_gameState == GAME_STATE_IN_GAME) Say("in game, last simulation step at tick %" PRIu32, g_game.lastSimTick);
}

bool IsReplica(uint32_t id) {
    // Ids are dealt out in blocks of kIdsPerPlayer, so the division gives the block an id belongs
    // to; it is a replica when that block is a linked peer's.
    for (int32_t i = 0; i < g_netGameLink.count; ++i)
        if (g_netGameLink.peers[i].block == id / kIdsPerPlayer) return true;
    return false;
}

// Every occupant chain ends, and every replica in a chain is in the chain
// of the cell it stands in. (A building's id heads the chain of each of
// its cells, so the chains may join: an id may be reached from several.)
void CheckChains() {
    static uint32_t walked[kMaxObjects];  // the walk that last reached the id
    // The table is static and keeps the marks of the previous check, which would look like ids
    // reached in this one.
    std::memset(walked, 0, sizeof walked);
    uint32_t walk = 0;
    for (int row = 0; row < kMapRows; ++row) {
        for (int col = 0; col < kMapColumns; ++col) {
            // Each cell gets its own number, starting at 1, so 0 is left to mean "in no chain". An
            // id met again from another cell carries an older number and is accepted; meeting the
            // current number means a loop. If walk 5 goes 12, 40, 12, the second 12 already holds
            // 5.
            ++walk;
            for (uint32_t id = map[row][col].id_unit_1(); id != 0; id = g_cellNext[id]) {
                // The range test must come first, since it guards the index into walked.
                if (id >= uint32_t(kMaxObjects) || walked[id] == walk) {
                    Say("chains broken: the chain of cell (%d, %d) does not end (id %" PRIu32 ")", col, row, id);
                    return;
                }
                walked[id] = walk;
            }
        }
    }
    int replicas = 0;
    for (uint32_t id = 0; id < uint32_t(kMaxObjects); ++id) {
        // Ids that no chain reached are skipped, so the count at the end covers only replicas
        // found in chains.
        if (walked[id] == 0 || !IsReplica(id)) continue;
        const ObjectPos& pos = g_objectPos[id];
        if (!CellContainsObject(int(pos.cellX()), int(pos.cellY()), uint16_t(id))) {
            Say("chains broken: replica %" PRIu32 " is not in the chain of its cell (%" PRIu32 ", %" PRIu32 ")", id,
                pos.cellX(), pos.cellY());
            return;
        }
        ++replicas;
    }
    Say("chains valid, %d replicas in them", replicas);
}

void SayApplied() {
    // The counters are indexed by kind minus NET_KIND_100. With NET_UNIT_STATE as kind 102, the
    // loop runs over indexes 2 to 5, kinds 102 to 105.
    for (uint32_t i = NET_UNIT_STATE - NET_KIND_100; i < 6; ++i)
        Say("applied kind %" PRIu32 ": %" PRIu64, NET_KIND_100 + i, g_netGameApplied[i]);
}

void SayRss() {
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    // The first two fields of statm are the total and the resident size, both in pages.
    if (!(statm >> pages >> resident)) {
        Say("rss: unknown");
        return;
    }
    // With pages of 4,096 bytes each counts as 4 KiB, so 2,500 resident pages show as 10,000 KiB.
    Say("rss %ld KiB", resident * (sysconf(_SC_PAGESIZE) / 1024));
}

HRESULT Send(const NetCommand& c) {
    // n[0] is the kind and the arguments follow in script order. The casts below keep only the low
    // bits, so the numbers must already fit their fields.
    const int64_t* n = c.num;
    switch (n[0]) {
    case NET_KIND_100: return SendNetKind100();
    case NET_KIND_101: return SendNetKind101();
    case NET_UNIT_STATE:
        return SendNetUnitState(uint16_t(n[1]), uint16_t(n[2]), uint32_t(n[3]), uint32_t(n[4]), uint16_t(n[5]),
                                uint16_t(n[6]), uint8_t(n[7]));
    case NET_UNIT_REMOVED: return SendNetUnitRemoved(uint16_t(n[1]));
    case NET_UNIT_BLOCK: return SendNetUnitBlock(uint16_t(n[1]));
    // Takes every kind not named above, so the kind must have been limited to the known ones
    // before it gets here.
    default:
        return SendNetProjectileLaunch(uint16_t(n[1]), uint16_t(n[2]), uint16_t(n[3]), uint16_t(n[4]),
                                       uint16_t(n[5]), uint16_t(n[6]));
    }
}

// The soak's kind 102 number `i`: ids 1..898 in turn, each in a cell of
// its own spread over the grid, so every send moves its id.
HRESULT SendSoakState(uint64_t i) {
    // With 898 as the last own id, i = 0 gives id 1, i = 897 gives 898 and i = 898 starts again at
    // 1. Id 0 is never used, as it marks the end of a cell's chain.
    uint16_t id = uint16_t(1 + i % kNetLastOwnId);
    uint32_t x = uint32_t(i * 37 % kMapColumns) * kCellPixels + 16;
    uint32_t y = uint32_t(i * 53 % kMapRows) * kCellPixels + 16;
    // The frame runs through 0 to 15 and every odd message is mirrored, so the other fields vary
    // as well.
    return SendNetUnitState(1, id, x, y, uint16_t(i % 16), 100, uint8_t(i & 1));
}

// Sends what is due by the time passed; true once the soak is over.
bool Soak(const NetCommand& c) {
    // Not pausing means this is the soak's first call, so the counts of an earlier soak are
    // dropped here.
    if (!g_run.pausing) g_run.sent102 = g_run.sent104 = g_run.failed = 0;
    // Capped at the soak's length, so a late last pass sends no more than the full total.
    uint64_t ms = std::min<uint64_t>(PausedMs(), c.ms);
    // Worked out from the start of the soak rather than per pass, so rounding down loses nothing.
    // At 50 a second, 130 ms make 6 due and 2,000 ms exactly 100. After a slow pass the backlog
    // goes out in one go.
    uint64_t due102 = uint64_t(c.num[1]) * ms / 1000, due104 = uint64_t(c.num[2]) * ms / 1000;
    // The count rises even when a send fails: the message is not tried again and the loop always
    // ends.
    for (; g_run.sent102 < due102; ++g_run.sent102)
        if (SendSoakState(g_run.sent102) < 0) ++g_run.failed;
    for (; g_run.sent104 < due104; ++g_run.sent104)
        if (SendNetUnitBlock(0) < 0) ++g_run.failed;
    // Tested after the sends, so the pass that reaches the end still sends the remainder.
    if (ms < c.ms) return false;
    Say("%s: sent %" PRIu64 " kind 102 and %" PRIu64 " kind 104, %" PRIu64 " failed", c.echo.c_str(), g_run.sent102,
        g_run.sent104, g_run.failed);
    return true;
}

// A wait's check; a wait past its time ends the program with its own code.
bool Wait(const NetCommand& c) {
    // The condition is tested before the time, so a wait that comes true in a late pass still
    // succeeds.
    if (CondHolds(c)) {
        Say("%s: met after %" PRIu64 " ms", c.echo.c_str(), g_run.pausing ? PausedMs() : 0);
        return true;
    }
    // The first check cannot time out, so even a wait of 0 ms gets a second check in the next
    // pass.
    if (g_run.pausing && PausedMs() >= c.ms) {
        Say("%s: not met in %" PRIu32 " ms", c.echo.c_str(), c.ms);
        // Moves past the last command so that nothing after the failed wait runs while the program
        // closes.
        g_run.next = g_run.commands.size();
        CloseAfterFailure(EXIT_CODE_NET_WAIT);
    }
    return false;
}

// Runs one command; false while it waits.
bool Run(const NetCommand& c) {
    NetSession& s = g_netSession;
    HRESULT r = 0;
    // Cases that break share the result line at the end; cases that return have said their own.
    // Only Wait, Sleep, Soak and Quit can return false.
    switch (c.op) {
    case NetOp::Init:
        r = s.Initialize();
        // The in-game kinds are registered only once the session has initialized.
        if (r >= 0) RegisterNetGameMessages();
        SayResult(c, r);
        SayConnections();
        return true;
    case NetOp::Select: r = s.SelectConnection(int32_t(c.num[0])); break;
    case NetOp::Connect: r = s.ConnectTcpIp(c.text.c_str()); break;
    case NetOp::ConnectIpx: r = s.ConnectIpx(); break;
    case NetOp::ConnectModem: r = s.ConnectModem(c.text.c_str()); break;
    case NetOp::ConnectSerial: r = s.ConnectSerial(uint32_t(c.num[0]), uint32_t(c.num[1])); break;
    case NetOp::Enumerate:
        SayResult(c, s.EnumerateSessions(c.ms, c.async));
        // Lists what the session holds at this moment, whatever the result was.
        SaySessions();
        return true;
    case NetOp::Host:
        // Without a password the session gets a null pointer, which keeps "none given" apart from
        // an empty text.
        r = s.HostSession(c.text.c_str(), c.player.c_str(), uint32_t(c.num[0]),
                          c.hasPassword ? c.password.c_str() : nullptr);
        break;
    case NetOp::Join:
        r = s.JoinSession(int32_t(c.num[0]), c.player.c_str(), c.hasPassword ? c.password.c_str() : nullptr);
        break;
    case NetOp::Players:
        SayResult(c, s.EnumeratePlayers());
        SayPlayers();
        return true;
    case NetOp::Ready: r = s.SetReady(c.num[0] != 0); break;
    case NetOp::Value: r = s.SetSlotValue(uint32_t(c.num[0])); break;
    case NetOp::Toggle: r = s.ToggleSlot(int32_t(c.num[0])); break;
    case NetOp::JoinDisable: r = s.SetJoinDisabled(c.num[0] != 0); break;
    case NetOp::ServerData: r = s.SetServerData(c.text.c_str()); break;
    case NetOp::Fetch:
        r = s.FetchServerData();
        SayResult(c, r);
        if (r >= 0) Say("server data \"%s\"", Shown(s.serverData, sizeof s.serverData).c_str());
        return true;
    case NetOp::Chat: r = s.SendChat(c.text.c_str()); break;
    case NetOp::Start: r = s.StartGame(); break;
    case NetOp::Close: r = s.CloseSession(); break;
    case NetOp::StepBack:
        s.StepBack(uint8_t(c.num[0]));
        Say("%s: state %u", c.echo.c_str(), s.state);
        return true;
    case NetOp::Shutdown:
        s.Shutdown();
        Say("%s: state %u", c.echo.c_str(), s.state);
        return true;
    case NetOp::Guaranteed:
        Say("%s: %d", c.echo.c_str(), s.SetGuaranteed(c.num[0] != 0) ? 1 : 0);
        return true;
    case NetOp::Send: r = Send(c); break;
    case NetOp::Raw: r = s.SendTo(uint32_t(c.num[0]), c.bytes.data(), uint32_t(c.bytes.size())); break;
    case NetOp::Dump: Dump(); return true;
    case NetOp::Wait: return Wait(c);
    case NetOp::Sleep:
        // The first call returns false whatever the time, so even "sleep 0" lets one main-loop
        // pass go by.
        if (!g_run.pausing || PausedMs() < c.ms) return false;
        Say("%s: ok", c.echo.c_str());
        return true;
    case NetOp::Soak: return Soak(c);
    case NetOp::Check:
        CheckChains();
        SayApplied();
        return true;
    case NetOp::Rss: SayRss(); return true;
    case NetOp::Quiet: g_run.quiet = c.num[0] != 0; return true;
    case NetOp::Quit:
        Say("%s", c.echo.c_str());
        // Only queues the close; the window procedure handles it later, from the message loop.
        // Moving next to the end keeps the commands after quit from running meanwhile.
        PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        g_run.next = g_run.commands.size();
        return false;
    }
    SayResult(c, r);
    return true;
}

}  // namespace

bool LoadNetScript(std::string* error) {
    // Starts from a clean state, dropping the commands, counters and loss flag of any earlier
    // load.
    g_run = NetScriptRun();
    // No script is a success: loaded stays false and RunNetScript does nothing.
    if (g_settings.netScript.empty()) return true;
    std::string text;
    FILE* f = std::fopen(g_settings.netScript.c_str(), "rb");
    char buffer[4096];
    for (size_t n; f && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart; it
    // must be asked before the file is closed.
    bool read = f && !std::ferror(f);
    if (f) std::fclose(f);
    if (!read) {
        *error = "cannot read the network script " + g_settings.netScript;
        return false;
    }
    std::string why;
    if (!ParseNetScript(text, &g_run.commands, &why)) {
        *error = "network script " + g_settings.netScript + ", " + why;
        return false;
    }
    g_run.loaded = true;
    // The observer is hooked in only when a script has loaded, so a normal run prints no message
    // lines.
    g_netHost.received = OnReceived;
    return true;
}

void RunNetScript() {
    if (!g_run.loaded) return;
    // Nothing runs before the menu is up: building it clears a start the
    // session may already have asked for.
    if (!g_run.started && g_gameState != GAME_STATE_FRONT_END) return;
    // Stays set, so the script goes on after the game has left the front end.
    g_run.started = true;
    // Messages are taken before the commands run, so a wait checked in this pass already sees what
    // they changed.
    if (g_netSession.state >= 3) {
        UpdateNetGame();
        HRESULT r = g_netSession.ReceiveMessages();
        if (r == NET_ERR_SESSIONLOST) g_run.lost = true;
        // Says a failure only when it differs from the last result. A timeout in two passes, a
        // success and another timeout give two lines, because the success resets lastReceive.
        if (r < 0 && r != g_run.lastReceive) Say("receive: %s (%" PRId32 ")", ResultName(r), r);
        g_run.lastReceive = r;
    }
    while (g_run.next < g_run.commands.size()) {
        size_t at = g_run.next;
        // Taken only when a command begins; resetting it on every pass would keep a pausing
        // command from ever reaching its time.
        if (!g_run.pausing) g_run.pauseStart = MonotonicMicros();
        bool done = Run(g_run.commands[at]);
        // Must be tested before done: both cases return false and would otherwise be marked as
        // pausing.
        if (g_run.next != at) {  // a failed wait or quit ended the script
            g_run.pausing = false;
            return;
        }
        if (!done) {
            g_run.pausing = true;
            return;
        }
        // Cleared before moving on, so the next command is seen as new and gets its own start
        // time.
        g_run.pausing = false;
        ++g_run.next;
    }
}

}  // namespace qvr
