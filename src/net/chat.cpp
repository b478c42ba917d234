// The chat: lines "<name> text" sent through the service's chat messages,
// and the history of the last five lines, each its own allocation.
#include <cstdio>
#include <cstring>

#include "net/session.h"

namespace qvr {

HRESULT NetSession::SendChat(const char* text) {
    if (!service || !inSession) return E_FAIL;
    if (!text) text = "";
    size_t length = std::strlen(playerName) + std::strlen(text) + 3;
    char* line = new char[length + 1];
    std::snprintf(line, length + 1, "<%s> %s", playerName, text);
    HRESULT r = service->SendChatMessage(ownPlayerId, 0, sendFlags, line);
    if (r < 0) {
        delete[] line;
        return r;
    }
    AddChatLine(line);
    return 0;
}

void NetSession::AddChatLine(char* line) {
    if (chatCount == kChatLines) {
        delete[] chatLines[0];
        std::memmove(chatLines, chatLines + 1, (kChatLines - 1) * sizeof *chatLines);
        chatCount -= 1;
    }
    chatLines[chatCount++] = line;
}

void NetSession::ClearChat() {
    for (int32_t i = 0; i < chatCount; ++i) {
        delete[] chatLines[i];
        chatLines[i] = nullptr;
    }
    chatCount = 0;
}

// The text runs from behind the record to its zero or to the message's end,
// whichever comes first; the line kept is always terminated.
HRESULT OnNetChat(const uint8_t* message, uint32_t, uint32_t) {
    NetSession& s = g_netSession;
    if (s.receivedSize < sizeof(NetMsgChat)) return 0;
    const char* text = reinterpret_cast<const char*>(message + sizeof(NetMsgChat));
    size_t length = strnlen(text, s.receivedSize - sizeof(NetMsgChat));
    char* line = new char[length + 1];
    std::memcpy(line, text, length);
    line[length] = 0;
    s.AddChatLine(line);
    return 0;
}

}  // namespace qvr
