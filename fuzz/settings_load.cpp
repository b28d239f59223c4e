// The confirmation flag, the settings record and the extra choices beside it
// loaded from registry values of any type, any bytes and any length: first
// by the load operations themselves, then through the module's
// initialisation and termination, with or without a placement between.
//
// Input: key flags; each of "ShowWarning" and "UserDialog" present or not,
// with its type and bytes; the flag and the record as they were before the
// load; "UserExtras" present or not, with its type and bytes; whether a
// placement started before termination, and the choices it was made with
// (shown or not, and the ticks of shown ones).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "shell/entry_points.h"
#include "sim/sim.h"

namespace {

const char kKey[] = "Software\\KelmoorPlugins\\Stavenor";
constexpr size_t kRecordSize = 30;
constexpr int32_t kFileNotFound = 2;

// The record as the module is loaded, and the defaults of its first 20
// bytes, written out byte by byte.
const uint8_t kRecordAtLoad[kRecordSize] = {1, 0, 1, 0, 0, 0, 0, 0, 14, 0, 0, 0, 0, 0, 1,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 1, 0};
constexpr size_t kDefaultedBytes = 20;

struct StoredValue {
    bool present = false;
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
};

struct Case {
    bool keyExists = false;
    int32_t openKeyError = 0;
    StoredValue flag;
    StoredValue record;
    int16_t flagBefore = 0;
    uint8_t recordBefore[kRecordSize] = {};
    StoredValue choices;
    bool placed = false;
    uint32_t choicesPlaced = 0;  // as the dialog stores them: 0, or shown with ticks
};

StoredValue ReadValue(fuzz::Input& in) {
    StoredValue value;
    value.present = in.Bool();
    value.type = in.U32();
    value.bytes = in.Sized();
    return value;
}

Case ReadCase(fuzz::Input& in) {
    Case c;
    const uint8_t flags = in.Byte();
    c.keyExists = (flags & 1u) != 0;
    if ((flags & 2u) != 0) c.openKeyError = in.I32();
    c.flag = ReadValue(in);
    c.record = ReadValue(in);
    c.flagBefore = in.I16();
    const std::vector<uint8_t> before = in.Bytes(kRecordSize);
    if (!before.empty()) std::memcpy(c.recordBefore, before.data(), before.size());
    c.choices = ReadValue(in);
    const uint8_t placement = in.Byte();
    c.placed = (placement & 1u) != 0;
    if ((placement & 8u) != 0) c.choicesPlaced = 4u | ((placement >> 1) & 3u);
    return c;
}

// A copy of the registry that can be compared.
using Snapshot = std::vector<std::string>;
Snapshot Registry() {
    Snapshot lines;
    for (const auto& [lowerPath, key] : sim::W().registry) {
        lines.push_back("key " + key.path);
        for (const auto& [lowerName, value] : key.values) {
            lines.push_back("  " + value.name + fuzz::Format(" type %u ", value.type) +
                            fuzz::Hex(value.data));
        }
    }
    return lines;
}

void Arrange(const Case& c) {
    sim::Reset();
    if (!c.keyExists) return;
    sim::PutRegistryValue(kKey, "Unrelated", 1, {'x', 0});
    if (c.flag.present) sim::PutRegistryValue(kKey, "ShowWarning", c.flag.type, c.flag.bytes);
    if (c.record.present) sim::PutRegistryValue(kKey, "UserDialog", c.record.type, c.record.bytes);
    if (c.choices.present) sim::PutRegistryValue(kKey, "UserExtras", c.choices.type, c.choices.bytes);
}

bool Readable(const Case& c) { return c.keyExists && c.openKeyError == 0; }

int32_t ExpectedStatus(const Case& c) {
    if (c.openKeyError != 0) return c.openKeyError;
    return c.keyExists ? 0 : kFileNotFound;
}

// The flag: kept when the key cannot be read; 1 for a value that is missing
// or longer than two bytes; else the value's bytes over its low-order bytes.
int16_t ExpectedFlag(const Case& c, int16_t before) {
    if (!Readable(c)) return before;
    if (!c.flag.present || c.flag.bytes.size() > 2) return 1;
    uint16_t flag = static_cast<uint16_t>(before);
    for (size_t i = 0; i < c.flag.bytes.size(); ++i) {
        flag = static_cast<uint16_t>((flag & ~(0xFFu << (8 * i))) | (c.flag.bytes[i] << (8 * i)));
    }
    return static_cast<int16_t>(flag);
}

// The record: a stored value of exactly 30 bytes, byte for byte; anything
// else leaves the defaults over the first 20 bytes and the rest as it was.
void ExpectedRecord(const Case& c, const uint8_t* before, uint8_t* expected) {
    if (Readable(c) && c.record.present && c.record.bytes.size() == kRecordSize) {
        std::memcpy(expected, c.record.bytes.data(), kRecordSize);
        return;
    }
    std::memcpy(expected, before, kRecordSize);
    std::memcpy(expected, kRecordAtLoad, kDefaultedBytes);
}

// The choices: understood only as 4 binary bytes, little-endian, with the
// show bit (4) and no bit but it and the ticks (1, 2); anything else, or no
// value, is switched off.
uint32_t ExpectedChoices(const Case& c) {
    if (!Readable(c) || !c.choices.present || c.choices.type != 3 || c.choices.bytes.size() != 4) return 0;
    const std::vector<uint8_t>& b = c.choices.bytes;
    const uint32_t flags = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return (flags & ~7u) == 0 && (flags & 4u) != 0 ? flags : 0;
}

void CheckWorld(const char* stage) {
    FUZZ_CHECK(sim::W().violations.empty(), "%s: contract breaches:%s", stage,
               fuzz::Joined(sim::W().violations).c_str());
    FUZZ_EQ(sim::W().openKeys, 0, "registry keys left open");
}

void CheckLoads(const Case& c) {
    Arrange(c);
    sim::W().openKeyError = c.openKeyError;
    const Snapshot before = Registry();

    int16_t flag = c.flagBefore;
    FUZZ_EQ(LoadShowWarning(&flag), ExpectedStatus(c), "LoadShowWarning's status");
    FUZZ_EQ(flag, ExpectedFlag(c, c.flagBefore), "the flag");

    DividerSettings record;
    std::memcpy(&record, c.recordBefore, kRecordSize);
    FUZZ_EQ(LoadDividerSettings(&record), ExpectedStatus(c), "LoadDividerSettings's status");
    uint8_t expected[kRecordSize];
    ExpectedRecord(c, c.recordBefore, expected);
    FUZZ_CHECK(std::memcmp(&record, expected, kRecordSize) == 0, "the record %s, expected %s",
               fuzz::Hex(&record, kRecordSize).c_str(), fuzz::Hex(expected, kRecordSize).c_str());

    DividerChoices choices = {0xFFFFFFFFu};
    FUZZ_EQ(LoadDividerChoices(&choices), ExpectedStatus(c), "LoadDividerChoices's status");
    FUZZ_EQ(choices.flags, ExpectedChoices(c), "the choices");

    FUZZ_CHECK(Registry() == before, "loading changed the registry:%s", fuzz::Joined(Registry()).c_str());
    CheckWorld("loads");
}

// A value after termination: its type and bytes, or absent.
void ExpectValue(const sim::RegistryKey& key, const char* lowerName, const char* name, bool present,
                 uint32_t type, const std::vector<uint8_t>& bytes) {
    const auto stored = key.values.find(lowerName);
    if (!present) {
        FUZZ_CHECK(stored == key.values.end(), "%s is there after termination", name);
        return;
    }
    FUZZ_CHECK(stored != key.values.end() && stored->second.type == type && stored->second.data == bytes,
               "%s after termination is not type %u, %s", name, type, fuzz::Hex(bytes).c_str());
}

// Initialisation loads all three into the module's own flag, record and
// choices, which hold their values at load, and clears saveOnExit;
// termination writes the flag back as two binary bytes, and the record and
// the choices only after a placement started: the choices switched on as 4
// binary bytes; switched off, nothing, unless initialisation read them on,
// when the value is deleted.
void CheckInitAndTerminate(const Case& c) {
    Arrange(c);
    sim::W().openKeyError = c.openKeyError;
    showWarning = 1;
    std::memcpy(&dividerSettings, kRecordAtLoad, kRecordSize);
    dividerChoices.flags = 0;

    FUZZ_EQ(FinaleExtensionInit(sim::W().hostWindow, 0), 1, "FinaleExtensionInit");
    const int16_t flag = ExpectedFlag(c, 1);
    FUZZ_EQ(showWarning, flag, "showWarning after initialisation");
    uint8_t expected[kRecordSize];
    ExpectedRecord(c, kRecordAtLoad, expected);
    std::memset(expected + 24, 0, 4);  // saveOnExit
    FUZZ_CHECK(std::memcmp(&dividerSettings, expected, kRecordSize) == 0, "dividerSettings %s, expected %s",
               fuzz::Hex(&dividerSettings, kRecordSize).c_str(), fuzz::Hex(expected, kRecordSize).c_str());
    FUZZ_EQ(dividerChoices.flags, ExpectedChoices(c), "dividerChoices after initialisation");

    if (c.placed) {
        dividerSettings.saveOnExit = 1;
        dividerChoices.flags = c.choicesPlaced;
    }
    FUZZ_EQ(FinaleExtensionTerminate(0), 0, "FinaleExtensionTerminate");
    const sim::RegistryKey* key = sim::FindRegistryKey(kKey);
    FUZZ_CHECK(key != nullptr, "termination did not create the key");
    const auto stored = key->values.find("showwarning");
    FUZZ_CHECK(stored != key->values.end(), "no ShowWarning after termination");
    FUZZ_EQ(stored->second.type, 3, "ShowWarning's type");
    const uint8_t flagBytes[2] = {static_cast<uint8_t>(flag & 0xFF),
                                  static_cast<uint8_t>((flag >> 8) & 0xFF)};
    FUZZ_CHECK(stored->second.data == std::vector<uint8_t>(flagBytes, flagBytes + 2),
               "ShowWarning %s after termination", fuzz::Hex(stored->second.data).c_str());
    if (c.placed) {
        const auto* image = reinterpret_cast<const uint8_t*>(&dividerSettings);
        ExpectValue(*key, "userdialog", "UserDialog", true, 3,
                    std::vector<uint8_t>(image, image + kRecordSize));
        if (c.choicesPlaced != 0) {
            const std::vector<uint8_t> choices = {static_cast<uint8_t>(c.choicesPlaced), 0, 0, 0};
            ExpectValue(*key, "userextras", "UserExtras", true, 3, choices);
        } else if (ExpectedChoices(c) != 0) {
            // Read on, now off: deleted.
            ExpectValue(*key, "userextras", "UserExtras", false, 0, {});
        } else {
            // Off as read (missing, not understood, or the key unreadable):
            // nothing is written, and what was there stays.
            ExpectValue(*key, "userextras", "UserExtras", c.keyExists && c.choices.present, c.choices.type,
                        c.choices.bytes);
        }
    } else {
        // Without a placement neither is written: what was there stays.
        ExpectValue(*key, "userdialog", "UserDialog", c.keyExists && c.record.present, c.record.type,
                    c.record.bytes);
        ExpectValue(*key, "userextras", "UserExtras", c.keyExists && c.choices.present, c.choices.type,
                    c.choices.bytes);
    }
    FUZZ_CHECK(sim::W().hooks.empty(), "the publisher's hook outlived termination");
    CheckWorld("initialisation and termination");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const Case c = ReadCase(in);
    CheckLoads(c);
    CheckInitAndTerminate(c);
    fuzz::Note(
        "key %d, open error %d, ShowWarning %s%zu bytes, UserDialog %s%zu bytes, UserExtras %s%zu bytes, "
        "placed %d with %u",
        c.keyExists, c.openKeyError, c.flag.present ? "" : "absent ", c.flag.bytes.size(),
        c.record.present ? "" : "absent ", c.record.bytes.size(), c.choices.present ? "" : "absent ",
        c.choices.bytes.size(), c.placed, c.choicesPlaced);
    return 0;
}
