/*
 * Shared bookkeeping for both modelled sides. Each host service or helper entry call bumps its
 * per-name counter and, when keepCallLog is set, appends "name(arguments)" to callLog. Contract
 * breaches append messages to violations. Answer16 and Arg16 model 16-bit values crossing 32-bit
 * slots.
 */
#include "model/ledger.h"

#include <cstdarg>
#include <cstdio>

namespace model {

namespace {

constexpr int32_t kHostInterfaceVersion = 0x05000005;

}  // namespace

const char kHookCalledAfterUnload[] =
    "a WH_CALLWNDPROC hook of the module was called after the host unloaded the module";

// Text beyond 511 characters is cut off by vsnprintf.
std::string Format(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

void LogHost(Ledger& ledger, const char* service, const std::string& arguments) {
    ++ledger.hostCalls[service];
    if (ledger.keepCallLog) ledger.callLog.push_back(std::string(service) + "(" + arguments + ")");
}

void LogHelper(Ledger& ledger, const char* entry, const std::string& arguments) {
    ++ledger.helperCalls[entry];
    if (ledger.keepCallLog) ledger.callLog.push_back(std::string(entry) + "(" + arguments + ")");
}

void Breach(Ledger& ledger, const std::string& what) { ledger.violations.push_back(what); }

// Only an exact match passes; a mismatch is recorded, and the call it belongs to carries on.
void CheckVersion(Ledger& ledger, const char* service, int32_t version) {
    if (version == kHostInterfaceVersion) return;
    Breach(ledger, Format("%s: version argument 0x%08x is not HostInterfaceVersion 0x%08x", service,
                          static_cast<uint32_t>(version), static_cast<uint32_t>(kHostInterfaceVersion)));
}

// Example: 70000 (0x11170) keeps 0x1170, answering 4464, or 0x5A5A1170 with junkHighBits set; -1
// keeps 0xFFFF and sign-extends back to -1.
int32_t Answer16(const Ledger& ledger, int32_t value) {
    const auto low = static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
    if (ledger.junkHighBits) return static_cast<int32_t>(0x5A5A0000u | low);
    return static_cast<int16_t>(low);
}

// Example: a slot of 0x00018000 keeps 0x8000 and reads as -32768.
int16_t Arg16(int32_t slot) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(slot) & 0xFFFFu));
}

}  // namespace model
