// The network command script (--net-script FILE): a tester's way to drive
// the network session, since no screen reaches it. One command a line, run
// in order by the main loop before each pass; a command that waits (wait,
// sleep, soak) pauses the script while the passes go on. The first command
// runs once the front end is up, so a game start asked for by the session
// is never lost to the menu being built.
//
// Blank lines and lines whose first word begins with '#' are skipped;
// words are separated by spaces or tabs; numbers are decimal or 0x hex.
//
//   init                        Initialize, then enter the in-game kinds
//   select INDEX                SelectConnection
//   connect [HOST[:PORT]]       ConnectTcpIp (empty: 127.0.0.1)
//   connect ipx | connect modem PHONE | connect serial PORT BAUD
//   enumerate [MS] [async]      EnumerateSessions, then the sessions found
//   host NAME PLAYER MAX [PASSWORD]
//   join INDEX PLAYER [PASSWORD]
//   players                     EnumeratePlayers, then the players
//   ready 0|1   value N   toggle SLOT   joindisable 0|1
//   serverdata [TEXT]           SetServerData (TEXT: the rest of the line)
//   fetch                       FetchServerData, then the text
//   chat [TEXT]                 SendChat
//   start   close   stepback 0|1   shutdown   guaranteed 0|1
//   send 100 | send 101 | send 102 TYPE ID X Y FRAME HP MIRRORED
//   send 103 ID | send 104 FIRST | send 105 TYPE X Y HEIGHT TX TY
//   raw TO HEX...               SendTo of the bytes (hex, words joined)
//   dump                        the slot table, own slot, state, chat
//   wait COND [MS]              until COND holds; after MS (10,000 by
//                               default) of real time the program ends
//                               with EXIT_CODE_NET_WAIT. COND:
//                                 slot N taken|open|closed, state N,
//                                 chat TEXT (a line of the history holds
//                                 it; "..." for a text with spaces),
//                                 players N, ingame, lost
//   sleep MS                    pauses MS of real time
//   soak MS N102 N104           for MS of real time sends N102 kind 102
//                               and N104 kind 104 a second, spread over
//                               the passes; then says how many it sent
//   check                       the occupant chains, and what the in-game
//                               messages applied
//   rss                         the program's resident memory
//   quiet 0|1                   1: no line per received message
//   quit                        closes the program the normal way
//
// Every result and every received message is one stderr line beginning
// "net: "; a password is shown as "***".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvr {

enum class NetOp : uint8_t {
    Init, Select, Connect, ConnectIpx, ConnectModem, ConnectSerial, Enumerate, Host, Join,
    Players, Ready, Value, Toggle, JoinDisable, ServerData, Fetch, Chat, Start, Close,
    StepBack, Shutdown, Guaranteed, Send, Raw, Dump, Wait, Sleep, Soak, Check, Rss, Quiet, Quit,
};

enum class NetCond : uint8_t { SlotTaken, SlotOpen, SlotClosed, State, Chat, Players, InGame, Lost };

// One command as read: numbers in the order of its arguments (send: the
// kind first), texts by their role.
struct NetCommand {
    NetOp op;
    int line;                    // in the script, for messages
    std::string echo;            // the line as shown, a password as "***"
    int count;                   // numbers given
    int64_t num[8];
    std::string text;            // session or host name, phone, chat or server text, wait text
    std::string player;          // host and join
    std::string password;        // host and join; never printed
    bool hasPassword;
    bool async;                  // enumerate
    NetCond cond;                // wait
    uint32_t ms;                 // wait, sleep, soak, enumerate
    std::vector<uint8_t> bytes;  // raw
};

// Reads a whole script. On a malformed line: false, `error` saying
// "line N: " and what is wrong (never a password), and `out` empty.
bool ParseNetScript(const std::string& text, std::vector<NetCommand>* out, std::string* error);

// Reads the script file of the settings, when one is set: false with the
// reason when it cannot be read or is malformed.
bool LoadNetScript(std::string* error);
// Once before every main-loop pass: from session state 3 on, updates the
// in-game link and receives the waiting messages; then runs commands until
// one waits or the script ends.
void RunNetScript();

}  // namespace qvr
