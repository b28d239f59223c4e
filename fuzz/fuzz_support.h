// What the fuzz harnesses share: a reader that turns the fuzzer's bytes into
// the values a harness builds its world from, and the checks that end the
// run with a readable account when the module breaks a rule.
//
// A harness is one LLVMFuzzerTestOneInput. The fuzz build links it with
// libFuzzer; the native and sanitize builds link it with replay_main.cpp and
// run the seed corpus and the kept findings through it as a test.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/ledger.h"

namespace fuzz {

// Record tags as the host knows them, written out here rather than taken
// from the module.
namespace tags {
constexpr uint32_t TextBlock = 0x7478626C;
constexpr uint32_t TextLayout = 0x534F5458;
constexpr uint32_t PageText = 0x4F027054;
}  // namespace tags

// The fuzzer's bytes read front to back. Past the end every read gives
// zeros, so any input, the empty one included, describes a whole world.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Remaining() const { return offset_ < size_ ? size_ - offset_ : 0; }

    uint8_t Byte() { return offset_ < size_ ? data_[offset_++] : 0; }
    bool Bool() { return (Byte() & 1u) != 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Any double, NaNs, infinities and subnormals included.
    double Double() {
        uint64_t bits = U32();
        bits |= static_cast<uint64_t>(U32()) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A count from 0 to limit - 1 (limit at most 256).
    size_t Below(size_t limit) { return limit == 0 ? 0 : Byte() % limit; }
    // Up to count bytes; fewer at the end of the input.
    std::vector<uint8_t> Bytes(size_t count) {
        const size_t taken = count < Remaining() ? count : Remaining();
        std::vector<uint8_t> bytes(data_ + offset_, data_ + offset_ + taken);
        offset_ += taken;
        return bytes;
    }
    // A length (two bytes, little-endian), then that many bytes.
    std::vector<uint8_t> Sized() { return Bytes(U16()); }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

// Formatting into a string, as the test hosts' ledger does it.
using model::Format;

// What a harness did with an input, on stderr, when STAVENOR_FUZZ_VERBOSE is
// set: a check that the seeds reach what they were written for.
inline void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void Note(const char* format, ...) {
    static const bool verbose = std::getenv("STAVENOR_FUZZ_VERBOSE") != nullptr;
    if (!verbose) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

// Ends the run: the fuzzer keeps the input as a finding.
[[noreturn]] inline void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline std::string Hex(const void* data, size_t size) {
    std::string out;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) out += Format("%02x", bytes[i]);
    return out;
}
inline std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

}  // namespace fuzz

// A rule the module must keep; the message says what was seen.
#define FUZZ_CHECK(condition, ...)                                                                  \
    do {                                                                                            \
        if (!(condition))                                                                           \
            ::fuzz::Fail(__FILE__, __LINE__, "not " #condition ": " + ::fuzz::Format(__VA_ARGS__)); \
    } while (0)

// Two integers that must be equal.
#define FUZZ_EQ(got, want, what)                                                              \
    do {                                                                                      \
        const long long fuzzGot = static_cast<long long>(got);                                \
        const long long fuzzWant = static_cast<long long>(want);                              \
        if (fuzzGot != fuzzWant)                                                              \
            ::fuzz::Fail(__FILE__, __LINE__,                                                  \
                         ::fuzz::Format("%s: %lld, expected %lld", what, fuzzGot, fuzzWant)); \
    } while (0)
