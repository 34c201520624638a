// A random life of connections for the admission limits, as the ENet loop
// would report it (and now and then as it should not): requests from a few
// addresses, slots opened, refused, established and closed, handshakes given
// up, sweeps, the clock moving on. The counts always agree with the slots,
// the handshake cap holds and the address table stays within its bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "server/admission.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr size_t Slots = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    AdmissionLimits limits;
    // Small limits, so that every one of them is reached.
    limits.maxPerAddress = 1 + in.byte() % 5;
    limits.connectRate = in.byte() % 4;
    limits.connectBurst = 1 + in.byte() % 3;
    limits.maxHalfOpen = in.byte() % 6;
    limits.maxHalfOpenPerAddress = in.byte() % 4;
    limits.maxAddresses = 1 + in.byte() % 4;
    Admission a;
    admissionInit(&a, limits, Slots);
    double now = 0;
    bool awaiting = false;
    uint32_t awaitingFrom = 0;
    std::vector<size_t> late;
    while (in.more()) {
        const uint8_t op = in.byte();
        const uint8_t arg = in.byte();
        const uint32_t address = 0x0100000a + (static_cast<uint32_t>(arg % 8) << 24);
        const size_t slot = arg % Slots;
        switch (op % 8) {
        case 0:
            awaiting = admissionRequest(&a, address, now) == AdmitRequest;
            awaitingFrom = address;
            break;
        case 1:  // ENet gave the request a slot (a free one, or one it reused)
            if (awaiting) admissionOpened(&a, slot, awaitingFrom, arg / 4 % 3, now);
            awaiting = false;
            break;
        case 2:
            if (awaiting) admissionRefused(&a, awaitingFrom);
            awaiting = false;
            break;
        case 3: admissionEstablished(&a, slot, address); break;
        case 4: admissionClosed(&a, slot, now); break;
        case 5:
            late.clear();
            admissionExpired(&a, now, &late);
            for (size_t s : late) admissionClosed(&a, s, now);
            break;
        case 6: admissionSweep(&a, now); break;
        case 7: now += arg / 16.0; break;
        }
        const std::string why = admissionCheck(&a);
        if (!why.empty()) {
            fprintf(stderr, "admission fault: %s\n", why.c_str());
            abort();
        }
    }
    return 0;
}
