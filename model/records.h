// What the simulated host and the Wine test host have in common: record
// keys and byte images, as the host's document keeps them.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

using Bytes = std::vector<uint8_t>;

// A record's key in the host's (number, sub) order.
struct Key {
    int16_t number = 0;
    int16_t sub = 0;
    friend bool operator<(const Key& a, const Key& b) {
        return a.number != b.number ? a.number < b.number : a.sub < b.sub;
    }
    friend bool operator==(const Key& a, const Key& b) { return a.number == b.number && a.sub == b.sub; }
};

// The tags of the records the document holds for the plug-in.
constexpr uint32_t kTextBlockTag = 0x7478626Cu;
constexpr uint32_t kTextLayoutTag = 0x534F5458u;
constexpr uint32_t kPageTextTag = 0x4F027054u;
constexpr uint32_t kPageSpecTag = 0x534F5053u;
constexpr uint32_t kUnitPrefsTag = 0x70666770u;
constexpr uint32_t kPartModeTag = 0x6F743233u;

}  // namespace model
