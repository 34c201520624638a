// What the lobby's connection limits add to each datagram and each request,
// against what every datagram costs anyway: sending and receiving it over
// loopback. Measured in the same run, so that the ratios stay meaningful on
// a noisy machine.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "server/admission.h"
#include "server/datagram.h"

namespace {

// A connection request as ENet's client sends it, and an acknowledgement
// to peer 3 (most of what a busy lobby receives).
std::vector<uint8_t> connectRequest() {
    std::vector<uint8_t> d(52, 0);
    d[0] = 0x8f;
    d[1] = 0xff;
    d[4] = 0x82;   // connect, acknowledge flag
    d[23] = 4;     // channels
    d[44] = 0x5a;  // connect id
    return d;
}

std::vector<uint8_t> acknowledgement() {
    return {0x90, 0x03, 0x00, 0x4d, 0x01, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x46};
}

// Baseline: one datagram of a request's size sent and received on loopback.
void BM_LoopbackDatagram(benchmark::State& state) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    const std::vector<uint8_t> d = connectRequest();
    uint8_t in[4096];
    for (auto _ : state) {
        sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        benchmark::DoNotOptimize(recv(fd, in, sizeof in, 0));
    }
    close(fd);
}

// The first look every datagram gets.
void BM_FirstLook(benchmark::State& state) {
    const std::vector<uint8_t> d = state.range(0) ? connectRequest() : acknowledgement();
    ConnectRequest r;
    for (auto _ : state) benchmark::DoNotOptimize(readDatagram(d.data(), d.size(), &r));
}

// A flooding address's request, dropped over its rate: the flood's cost.
void BM_RequestDropped(benchmark::State& state) {
    Admission a;
    admissionInit(&a, AdmissionLimits{}, 1024);
    const uint32_t address = 0x0200007f;
    double now = 0;
    for (int i = 0; i < 100; i++) {
        if (admissionRequest(&a, address, now) == AdmitRequest) admissionRefused(&a, address);
    }
    for (auto _ : state) {
        now += 1e-6;
        benchmark::DoNotOptimize(admissionRequest(&a, address, now));
    }
}

// A join's bookkeeping: admitted, given a slot, established, closed.
void BM_RequestAdmittedAndClosed(benchmark::State& state) {
    AdmissionLimits limits;
    limits.connectRate = 0;
    Admission a;
    admissionInit(&a, limits, 1024);
    const uint32_t address = 0x0100007f;
    double now = 0;
    uint32_t tag = 0;
    std::vector<size_t> late;
    for (auto _ : state) {
        now += 1e-3;
        benchmark::DoNotOptimize(admissionRequest(&a, address, now));
        admissionOpened(&a, 7, address, ++tag, now);
        admissionEstablished(&a, 7, address);
        admissionClosed(&a, 7, now);
        admissionExpired(&a, now, &late);
    }
}

BENCHMARK(BM_LoopbackDatagram);
BENCHMARK(BM_FirstLook)->Arg(0)->Arg(1);
BENCHMARK(BM_RequestDropped);
BENCHMARK(BM_RequestAdmittedAndClosed);

}  // namespace

BENCHMARK_MAIN();
