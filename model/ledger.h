// What a test host and its helper plug-in keep of the calls they answer:
// counts by name, one ordered log, and every breach of a contract the host,
// the helper or Windows relies on.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace model {

struct Ledger {
    // Counts by service or entry name, and one ordered log of both, e.g.
    // "HostCreateRecord(0x7478626c)", "pFTX_GetLayoutInfo(3)".
    std::map<std::string, int> hostCalls;
    std::map<std::string, int> helperCalls;
    std::vector<std::string> callLog;
    // False: callLog stays empty and only the counts are kept, for runs of
    // millions of calls that would otherwise hold a string for each.
    bool keepCallLog = true;
    // Every breach of a contract (a wrong version argument, a layout query
    // without infoSize 102, a call of an entry that is never called, ...).
    // Tests expect it empty.
    std::vector<std::string> violations;
    // 16-bit answers carry 0x5A5A in bits 16 to 31, so a caller that looks
    // beyond the low 16 bits is caught.
    bool junkHighBits = true;
};

// printf-style formatting into a string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

void LogHost(Ledger& ledger, const char* service, const std::string& arguments);
void LogHelper(Ledger& ledger, const char* entry, const std::string& arguments);
void Breach(Ledger& ledger, const std::string& what);
// The breach both test hosts record when a WH_CALLWNDPROC hook of the module
// is called after the host unloaded the module (on Windows, a call into
// freed memory that crashes the host).
extern const char kHookCalledAfterUnload[];
// A breach unless the version argument is HostInterfaceVersion.
void CheckVersion(Ledger& ledger, const char* service, int32_t version);

// A 16-bit answer: the value in the low 16 bits and, with junkHighBits,
// 0x5A5A above them; else the low 16 bits extended with their sign.
int32_t Answer16(const Ledger& ledger, int32_t value);
// The low 16 bits of a 32-bit argument slot, read as a signed number, as
// the callee of a 16-bit argument reads it.
int16_t Arg16(int32_t slot);

}  // namespace model
