// A round trip of 4 bytes on 127.0.0.1: a client's service sends to the
// host's, which answers, each side pumping without waiting; beside it, in
// the same run, a plain TCP ping-pong (TCP_NODELAY) of the same 4 bytes.
// Each reports the median and the 99th percentile of its trips; the target
// for the service is at most twice the plain trip plus 10 us.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/net/service.h"
#include "platform/settings.h"

#include "timings.h"

namespace qvr {
namespace {

const NetGuid kBenchApp{{0x51, 0x76, 0x72, 0x42, 0x65, 0x6e, 0x63, 0x68, 1, 2, 3, 4, 5, 6, 7, 8}};
// Separate ports keep the two benchmarks from competing for one. The error texts further down
// spell both numbers out, so a change here has to be made there too.
constexpr uint32_t kServicePort = 29600, kTcpPort = 29601;

// Carries the plain TCP median over to BM_ServiceRoundTrip, which builds its target from it.
// Benchmarks run in the order they are registered, so the plain one has to stay first; if it is
// filtered out, this stays 0 and the target comes to 10 us.
double g_tcpMedianUs = 0;

// Median and p99 of the trips, in microseconds, as the run's counters.
void Report(benchmark::State& state, std::vector<double>* us) {
    // With no samples there is no quantile to take, so the counters are left unset.
    if (us->empty()) return;
    state.counters["median_us"] = Quantile(*us, 0.5);
    state.counters["p99_us"] = Quantile(*us, 0.99);
}

int Connected() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kTcpPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM, 0), one = 1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    // Turns off Nagle's algorithm, which could hold a small write back until earlier data is
    // acknowledged; the accepted end gets the same setting.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void BM_PlainTcpPingPong(benchmark::State& state) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0), one = 1;
    // The library may call this function several times while it settles on an iteration count, and
    // without this option bind could fail on a port whose last connection is still in TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kTcpPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0)
        return state.SkipWithError("cannot listen on 127.0.0.1:29601");
    // One thread can do both: the kernel completes the connection from the listen backlog, so the
    // blocking connect returns before accept is called.
    const int client = Connected(), server = accept(listener, nullptr, nullptr);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<double> us;
    uint8_t bytes[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        const uint64_t start = MonotonicMicros();
        send(client, bytes, 4, 0);
        // MSG_WAITALL blocks until all 4 bytes are in, so a partial read cannot end a trip early.
        recv(server, bytes, 4, MSG_WAITALL);
        send(server, bytes, 4, 0);
        recv(client, bytes, 4, MSG_WAITALL);
        // The clock is read before the vector grows, so a reallocation does not count towards the
        // trip.
        us.push_back(double(MonotonicMicros() - start));
    }
    Report(state, &us);
    g_tcpMedianUs = state.counters["median_us"];
    for (int fd : {client, server, listener}) close(fd);
}
BENCHMARK(BM_PlainTcpPingPong)->Unit(benchmark::kMicrosecond);

std::vector<uint8_t> Address() {
    const std::string host = "127.0.0.1:" + std::to_string(kServicePort);
    const NetAddressElement elements[] = {{DPAID_ServiceProvider, &DPSPGUID_TCPIP, 16},
                                          {DPAID_INet, host.c_str(), uint32_t(host.size() + 1)}};
    uint32_t size = 0;
    // The first call, without a buffer, only asks for the size; the second fills the vector made
    // to that size.
    CreateCompoundAddress(elements, 2, nullptr, &size);
    std::vector<uint8_t> address(size);
    CreateCompoundAddress(elements, 2, address.data(), &size);
    return address;
}

// Pumps every service until `service` has a message; false after a second.
bool Take(NetService* service, uint8_t* buffer) {
    const uint64_t end = MonotonicMicros() + 1000000;
    uint32_t from, to, size;
    do {
        // Receive takes the buffer's capacity through this variable and may overwrite it, so it is
        // set again before each try. Callers must pass at least 64 bytes.
        size = 64;
        if (service->Receive(&from, &to, 0, buffer, &size) == S_OK) return true;
        PumpNetServices();
    } while (MonotonicMicros() < end);
    return false;
}

void BM_ServiceRoundTrip(benchmark::State& state) {
    NetService *host = nullptr, *client = nullptr;
    NetService::Create(&host);
    NetService::Create(&client);
    const std::vector<uint8_t> address = Address();
    NetSessionDesc desc{};
    desc.size = sizeof desc;
    desc.application = kBenchApp;
    desc.maxPlayers = 2;
    std::strcpy(desc.name, "bench");
    uint32_t hostId = 0, clientId = 0;
    g_settings.netListen = "127.0.0.1";
    bool ready = host->InitializeConnection(address.data(), 0) == S_OK && host->Open(&desc, DPOPEN_CREATE) == S_OK &&
                 host->CreatePlayer(&hostId, "host", nullptr, nullptr, 0, DPPLAYER_SERVERPLAYER) == S_OK;
    NetSessionDesc join = desc;
    uint32_t size = sizeof join;
    // The client joins with the description read back from the open host, not with the one the
    // host was opened with.
    ready = ready && host->GetSessionDesc(&join, &size) == S_OK && client->InitializeConnection(address.data(), 0) == S_OK &&
            client->Open(&join, DPOPEN_JOIN) == S_OK && client->CreatePlayer(&clientId, "client", nullptr, nullptr, 0, 0) == S_OK;
    uint8_t buffer[64];
    // Left in the queue, this message would satisfy the first timed wait on the host in place of
    // the 4 bytes.
    ready = ready && Take(host, buffer);  // the client's arrival
    if (!ready) {
        client->Release(), host->Release();
        return state.SkipWithError("no session on 127.0.0.1:29600");
    }
    std::vector<double> us;
    uint8_t bytes[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        const uint64_t start = MonotonicMicros();
        client->Send(clientId, hostId, DPSEND_GUARANTEED, bytes, 4);
        if (!Take(host, buffer)) return state.SkipWithError("the host got nothing");
        host->Send(hostId, clientId, DPSEND_GUARANTEED, bytes, 4);
        if (!Take(client, buffer)) return state.SkipWithError("the client got nothing");
        us.push_back(double(MonotonicMicros() - start));
    }
    Report(state, &us);
    // A plain median of 12 us, for example, gives a target of 34 us.
    state.counters["target_us"] = 2 * g_tcpMedianUs + 10;
    state.SetLabel("target: median at most 2 x the plain TCP median + 10 us");
    client->Release();
    host->Release();
}
BENCHMARK(BM_ServiceRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qvr
