// Arbitrary bytes to the network command script's reader. Whatever it takes
// must be records it can run: line numbers in order and within the text,
// numbers given within the record, a password always shown as "***"; what
// it refuses names the line and leaves no record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/net_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<qvr::NetCommand> out;
    std::string error;
    if (!qvr::ParseNetScript(text, &out, &error)) {
        if (!out.empty() || error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int last = 0;
    for (const qvr::NetCommand& c : out) {
        if (c.line <= last || c.line > lines || c.count < 0 || c.count > 8) std::abort();
        const size_t n = c.echo.size();
        if (c.hasPassword && (n < 4 || c.echo.compare(n - 3, 3, "***") != 0 ||
                              (c.echo[n - 4] != ' ' && c.echo[n - 4] != '\t')))
            std::abort();
        if (c.op == qvr::NetOp::Raw && c.bytes.empty()) std::abort();
        last = c.line;
    }
    return 0;
}
