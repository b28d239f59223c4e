// The settings record and the confirmation flag: their values at load, the
// defaults, and how they are read from and written to the current user's
// registry.
#include <cstring>
#include <optional>
#include <string>

#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "sim_fixture.h"

namespace {

// The record as the module is loaded, and the defaults laid over a record
// whose bytes were all 0xEE: the transient fields from offset 20 keep theirs.
const char kRecordAtLoad[] = "0100 0100 0000 0000 0e00 0000 0000 01000000 0000 00000000 00000000 0100";
// The first 20 bytes equal kRecordAtLoad and the last 10 stay 0xEE. Comparing against this shows
// that applying the defaults writes only the first 20 bytes.
const char kDefaultsOverSentinel[] =
    "0100 0100 0000 0000 0e00 0000 0000 01000000 0000 eeeeeeee eeeeeeee eeee";

// A stored record unlike the defaults in every field: pages 3 to 7, H 30,
// V -10, size 12, boundaries, selected pages, no auto V, odd pages, and the
// transient fields 1, 1, 5.
const char kStoredRecord[] = "0300 0700 1e00 f6ff 0c00 0100 0100 00000000 0200 01000000 01000000 0500";

// What the registry holds before an operation.
struct RegistryBefore {
    // When true, Arrange makes the key exist by storing an unrelated REG_SZ value in it.
    bool key = false;                                // the plug-in's key exists
    // nullopt leaves the value absent. An engaged but empty Bytes stores a zero-length value, and
    // the tests treat that case apart from absence.
    std::optional<sim::Bytes> value = std::nullopt;  // the value the operation reads
    uint32_t type = REG_BINARY;
    // Injected into the simulator, so opening the key fails with this code. 0 (ERROR_SUCCESS) lets
    // the open succeed.
    int32_t openKeyError = 0;
};

// std::string("x", 2) keeps the terminating null, so "Unrelated" holds two bytes. The open error
// is set last, after the values are stored.
void Arrange(const RegistryBefore& before, const char* valueName) {
    if (before.key) sim::PutRegistryValue(kKey, "Unrelated", REG_SZ, BytesOf(std::string("x", 2)));
    if (before.value) sim::PutRegistryValue(kKey, valueName, before.type, *before.value);
    sim::W().openKeyError = before.openKeyError;
}

sim::Bytes Filled(size_t size, uint8_t byte) { return sim::Bytes(size, byte); }

// Dumps the record's raw bytes in memory order, so comparisons cover the whole layout. sizeof the
// record is 30 bytes, which is 60 hex digits.
std::string RecordHex(const DividerSettings& record) { return Hex(&record, sizeof record); }

}  // namespace

class SettingsTest : public SimTest {};

TEST_F(SettingsTest, ValuesAtLoad) {
    EXPECT_EQ(RecordHex(dividerSettings), Squeezed(kRecordAtLoad));
    EXPECT_EQ(showWarning, 1);
}

TEST_F(SettingsTest, SetDefaultSettingsWritesTheFirstTwentyBytesOnly) {
    DividerSettings record;
    // Every byte starts at 0xEE, so any byte the call leaves alone shows up in the hex.
    std::memset(&record, 0xEE, sizeof record);
    SetDefaultSettings(&record);
    EXPECT_EQ(RecordHex(record), Squeezed(kDefaultsOverSentinel));
}

TEST_F(SettingsTest, LoadShowWarning) {
    struct Case {
        const char* name;
        RegistryBefore before;
        int16_t flagBefore;
        int32_t status;
        int16_t flagAfter;
    };
    // The status is the result of opening the key. If the key cannot be opened, the flag keeps its
    // old value. Once the key opens, a missing value or one of three or more bytes sets 1, an
    // empty value changes nothing, one byte replaces only the low byte, and two bytes replace
    // both. The registry type is ignored. For example, one byte 7 over 0x3456 gives 0x3407.
    const Case cases[] = {
        {"no key: the flag keeps 1", {}, 1, ERROR_FILE_NOT_FOUND, 1},
        {"no key: the flag keeps any value", {}, 0x3456, ERROR_FILE_NOT_FOUND, 0x3456},
        {"key without the value", {.key = true}, 0, ERROR_SUCCESS, 1},
        {"stored 0", {.key = true, .value = sim::Bytes{0, 0}}, 1, ERROR_SUCCESS, 0},
        {"stored 1", {.key = true, .value = sim::Bytes{1, 0}}, 0, ERROR_SUCCESS, 1},
        {"stored 2", {.key = true, .value = sim::Bytes{2, 0}}, 1, ERROR_SUCCESS, 2},
        {"stored 0x0102, little-endian", {.key = true, .value = sim::Bytes{2, 1}}, 1, ERROR_SUCCESS, 0x0102},
        {"stored -1", {.key = true, .value = sim::Bytes{0xFF, 0xFF}}, 1, ERROR_SUCCESS, -1},
        {"empty value leaves 1", {.key = true, .value = sim::Bytes{}}, 1, ERROR_SUCCESS, 1},
        {"empty value leaves any value", {.key = true, .value = sim::Bytes{}}, 0x3456, ERROR_SUCCESS, 0x3456},
        {"one byte over 1", {.key = true, .value = sim::Bytes{7}}, 1, ERROR_SUCCESS, 7},
        {"one byte replaces the low byte only",
         {.key = true, .value = sim::Bytes{7}},
         0x3456,
         ERROR_SUCCESS,
         0x3407},
        {"three bytes count as missing", {.key = true, .value = sim::Bytes{0, 0, 0}}, 0, ERROR_SUCCESS, 1},
        {"four bytes count as missing",
         {.key = true, .value = sim::Bytes{0, 0, 0, 0}},
         0x3456,
         ERROR_SUCCESS,
         1},
        {"REG_DWORD of two bytes taken as they are",
         {.key = true, .value = sim::Bytes{5, 0}, .type = REG_DWORD},
         1,
         ERROR_SUCCESS,
         5},
        {"REG_SZ of two bytes taken as they are",
         {.key = true, .value = sim::Bytes{'A', 0}, .type = REG_SZ},
         1,
         ERROR_SUCCESS,
         0x41},
        {"key cannot be opened",
         {.key = true, .value = sim::Bytes{0, 0}, .openKeyError = ERROR_ACCESS_DENIED},
         0x3456,
         ERROR_ACCESS_DENIED,
         0x3456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        Arrange(c.before, "ShowWarning");
        // Seeding the flag with flagBefore lets the test see what the call leaves untouched.
        int16_t flag = c.flagBefore;
        EXPECT_EQ(LoadShowWarning(&flag), c.status);
        EXPECT_EQ(flag, c.flagAfter);
        // No key handle is left open, whether the read succeeded or failed.
        EXPECT_EQ(sim::W().openKeys, 0);
        EXPECT_EQ(sim::FindRegistryKey(kKey) != nullptr, c.before.key) << "reading never creates the key";
        ExpectNoViolations();
    }
}

TEST_F(SettingsTest, LoadDividerSettings) {
    const sim::Bytes stored = FromHex(kStoredRecord);
    // longer is 31 bytes and shorter is 29, one byte either side of the record's size.
    sim::Bytes longer = stored;
    longer.push_back(0);
    const sim::Bytes shorter(stored.begin(), stored.end() - 1);

    struct Case {
        const char* name;
        RegistryBefore before;
        int32_t status;
        std::string record;  // spaced hex
    };
    // Unlike the flag, the record receives the defaults even when the key cannot be opened or does
    // not exist. Exactly 30 bytes are copied byte for byte whatever the type. Any other length,
    // 29, 31 or empty, leaves the defaults laid over the 0xEE sentinel.
    const Case cases[] = {
        {"no key", {}, ERROR_FILE_NOT_FOUND, kDefaultsOverSentinel},
        {"key without the value", {.key = true}, ERROR_SUCCESS, kDefaultsOverSentinel},
        {"30 bytes replace the whole record", {.key = true, .value = stored}, ERROR_SUCCESS, kStoredRecord},
        {"every field -1 taken as it is",
         {.key = true, .value = Filled(30, 0xFF)},
         ERROR_SUCCESS,
         std::string(60, 'f')},
        {"31 bytes count as missing", {.key = true, .value = longer}, ERROR_SUCCESS, kDefaultsOverSentinel},
        // A shorter value is not a record this module wrote.
        {"29 bytes are not a record", {.key = true, .value = shorter}, ERROR_SUCCESS, kDefaultsOverSentinel},
        {"empty value is not a record",
         {.key = true, .value = sim::Bytes{}},
         ERROR_SUCCESS,
         kDefaultsOverSentinel},
        {"REG_SZ of 30 bytes taken byte for byte",
         {.key = true, .value = stored, .type = REG_SZ},
         ERROR_SUCCESS,
         kStoredRecord},
        {"REG_DWORD of 30 bytes taken byte for byte",
         {.key = true, .value = stored, .type = REG_DWORD},
         ERROR_SUCCESS,
         kStoredRecord},
        {"key cannot be opened",
         {.key = true, .value = stored, .openKeyError = ERROR_ACCESS_DENIED},
         ERROR_ACCESS_DENIED,
         kDefaultsOverSentinel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        Arrange(c.before, "UserDialog");
        DividerSettings record;
        std::memset(&record, 0xEE, sizeof record);
        EXPECT_EQ(LoadDividerSettings(&record), c.status);
        EXPECT_EQ(RecordHex(record), Squeezed(c.record));
        EXPECT_EQ(sim::W().openKeys, 0);
        EXPECT_EQ(sim::FindRegistryKey(kKey) != nullptr, c.before.key) << "reading never creates the key";
        ExpectNoViolations();
    }
}

TEST_F(SettingsTest, SaveDividerSettingsCreatesTheKeyAndWritesThirtyBinaryBytes) {
    DividerSettings record;
    // kStoredRecord decodes to exactly sizeof record bytes, so the copy fills the record and
    // nothing more.
    std::memcpy(&record, FromHex(kStoredRecord).data(), sizeof record);
    EXPECT_EQ(SaveDividerSettings(&record), ERROR_SUCCESS);
    EXPECT_EQ(sim::W().openKeys, 0);

    const sim::RegistryKey* key = sim::FindRegistryKey(kKey);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->path, kKey);
    // Only "UserDialog" lives in the key, because no other value was arranged before the save.
    EXPECT_EQ(key->values.size(), 1u);
    const sim::RegValue* value = StoredValue("UserDialog");
    ASSERT_NE(value, nullptr) << "value named \"UserDialog\" as written";
    EXPECT_EQ(value->type, static_cast<uint32_t>(REG_BINARY));
    EXPECT_EQ(Hex(value->data), Squeezed(kStoredRecord));
}

TEST_F(SettingsTest, SaveShowWarningWritesTwoBinaryBytes) {
    struct Case {
        int16_t flag;
        const char* bytes;
    };
    // Each flag is written as two little-endian bytes. For example, -2 is 0xFFFE and is stored as
    // fe ff.
    const Case cases[] = {{0, "0000"}, {1, "0100"}, {0x0102, "0201"}, {-2, "feff"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        sim::Reset();
        EXPECT_EQ(SaveShowWarning(c.flag), ERROR_SUCCESS);
        EXPECT_EQ(sim::W().openKeys, 0);
        const sim::RegValue* value = StoredValue("ShowWarning");
        ASSERT_NE(value, nullptr) << "value named \"ShowWarning\" as written";
        EXPECT_EQ(value->type, static_cast<uint32_t>(REG_BINARY));
        EXPECT_EQ(Hex(value->data), c.bytes);
        ExpectNoViolations();
    }
}

// Saving replaces values of another type with REG_BINARY ones and leaves "Unrelated" as it was,
// type and five bytes ("keep" and its null) alike. The record saved is the global as loaded, so
// its bytes equal kRecordAtLoad.
TEST_F(SettingsTest, SavingReplacesAValueOfAnotherTypeAndLeavesOthers) {
    sim::PutRegistryValue(kKey, "ShowWarning", REG_SZ, BytesOf(std::string("yes", 4)));
    sim::PutRegistryValue(kKey, "UserDialog", REG_DWORD, sim::Bytes{1, 2, 3, 4});
    sim::PutRegistryValue(kKey, "Unrelated", REG_SZ, BytesOf(std::string("keep", 5)));

    EXPECT_EQ(SaveShowWarning(0), ERROR_SUCCESS);
    EXPECT_EQ(SaveDividerSettings(&dividerSettings), ERROR_SUCCESS);

    const sim::RegValue* flag = StoredValue("ShowWarning");
    const sim::RegValue* record = StoredValue("UserDialog");
    const sim::RegValue* other = StoredValue("Unrelated");
    ASSERT_TRUE(flag && record && other);
    EXPECT_EQ(flag->type, static_cast<uint32_t>(REG_BINARY));
    EXPECT_EQ(Hex(flag->data), "0000");
    EXPECT_EQ(record->type, static_cast<uint32_t>(REG_BINARY));
    EXPECT_EQ(Hex(record->data), Squeezed(kRecordAtLoad));
    EXPECT_EQ(other->type, static_cast<uint32_t>(REG_SZ));
    EXPECT_EQ(Hex(other->data), Hex(BytesOf(std::string("keep", 5))));
    EXPECT_EQ(sim::W().openKeys, 0);
}

TEST_F(SettingsTest, KeyThatCannotBeCreatedWritesNothing) {
    struct Case {
        const char* name;
        bool keyExists;
    };
    const Case cases[] = {{"no key yet", false}, {"key with old values", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        if (c.keyExists) {
            sim::PutRegistryValue(kKey, "ShowWarning", REG_BINARY, sim::Bytes{9, 0});
            sim::PutRegistryValue(kKey, "UserDialog", REG_BINARY, FromHex(kStoredRecord));
        }
        // The create failure is set after the old values are arranged. Both saves must then return
        // that code, keep the old bytes and, with no key before, create none.
        sim::W().createKeyError = ERROR_ACCESS_DENIED;

        EXPECT_EQ(SaveShowWarning(0), ERROR_ACCESS_DENIED);
        EXPECT_EQ(SaveDividerSettings(&dividerSettings), ERROR_ACCESS_DENIED);
        EXPECT_EQ(sim::W().openKeys, 0);
        if (c.keyExists) {
            ASSERT_NE(StoredValue("ShowWarning"), nullptr);
            ASSERT_NE(StoredValue("UserDialog"), nullptr);
            EXPECT_EQ(Hex(StoredValue("ShowWarning")->data), "0900");
            EXPECT_EQ(Hex(StoredValue("UserDialog")->data), Squeezed(kStoredRecord));
        } else {
            EXPECT_EQ(sim::FindRegistryKey(kKey), nullptr);
        }
        ExpectNoViolations();
    }
}

TEST_F(SettingsTest, WhatIsSavedLoadsBack) {
    DividerSettings saved;
    std::memcpy(&saved, FromHex(kStoredRecord).data(), sizeof saved);
    ASSERT_EQ(SaveDividerSettings(&saved), ERROR_SUCCESS);
    ASSERT_EQ(SaveShowWarning(0), ERROR_SUCCESS);

    DividerSettings loaded;
    // The record is zeroed first and the flag set to 1, so the expected bytes and the 0 can only
    // come from what was stored.
    std::memset(&loaded, 0, sizeof loaded);
    int16_t flag = 1;
    EXPECT_EQ(LoadDividerSettings(&loaded), ERROR_SUCCESS);
    EXPECT_EQ(LoadShowWarning(&flag), ERROR_SUCCESS);
    EXPECT_EQ(RecordHex(loaded), Squeezed(kStoredRecord));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(sim::W().openKeys, 0);
}

// The extra choices beside the record: understood only as the 4 binary
// bytes this module writes, with the show bit and no bit it does not know;
// anything else is switched off (hidden, both unticked). A sentinel of every
// bit set shows that a load always starts from switched off.
TEST_F(SettingsTest, LoadDividerChoices) {
    // From these cases: the show bit is 4, Replace is 1 and both margins is 2. A value is accepted
    // only as REG_BINARY of exactly 4 bytes with bit 4 set and no other bits beyond these three.
    // For example, 0x0F carries bit 8 and loads as 0. Any rejection, failed open or missing value
    // leaves 0.
    struct Case {
        const char* name;
        RegistryBefore before;
        int32_t status;
        uint32_t flags;
    };
    const uint32_t shown = kChoicesShown;
    const Case cases[] = {
        {"no key", {}, ERROR_FILE_NOT_FOUND, 0},
        {"key without the value", {.key = true}, ERROR_SUCCESS, 0},
        {"shown, both unticked", {.key = true, .value = sim::Bytes{4, 0, 0, 0}}, ERROR_SUCCESS, shown},
        {"shown, Replace ticked",
         {.key = true, .value = sim::Bytes{5, 0, 0, 0}},
         ERROR_SUCCESS,
         shown | kReplaceExisting},
        {"shown, both margins ticked",
         {.key = true, .value = sim::Bytes{6, 0, 0, 0}},
         ERROR_SUCCESS,
         shown | kBothMargins},
        {"shown, both ticked",
         {.key = true, .value = sim::Bytes{7, 0, 0, 0}},
         ERROR_SUCCESS,
         shown | kReplaceExisting | kBothMargins},
        {"all zero", {.key = true, .value = sim::Bytes{0, 0, 0, 0}}, ERROR_SUCCESS, 0},
        {"Replace without the show bit", {.key = true, .value = sim::Bytes{1, 0, 0, 0}}, ERROR_SUCCESS, 0},
        {"both without the show bit", {.key = true, .value = sim::Bytes{3, 0, 0, 0}}, ERROR_SUCCESS, 0},
        {"an unknown bit beside the three",
         {.key = true, .value = sim::Bytes{0x0F, 0, 0, 0}},
         ERROR_SUCCESS,
         0},
        {"the highest bit beside the show bit",
         {.key = true, .value = sim::Bytes{4, 0, 0, 0x80}},
         ERROR_SUCCESS,
         0},
        {"every bit", {.key = true, .value = sim::Bytes{0xFF, 0xFF, 0xFF, 0xFF}}, ERROR_SUCCESS, 0},
        {"REG_DWORD of the same bytes",
         {.key = true, .value = sim::Bytes{7, 0, 0, 0}, .type = REG_DWORD},
         ERROR_SUCCESS,
         0},
        {"REG_SZ of the same bytes",
         {.key = true, .value = sim::Bytes{7, 0, 0, 0}, .type = REG_SZ},
         ERROR_SUCCESS,
         0},
        {"REG_NONE of the same bytes",
         {.key = true, .value = sim::Bytes{7, 0, 0, 0}, .type = REG_NONE},
         ERROR_SUCCESS,
         0},
        {"three bytes", {.key = true, .value = sim::Bytes{7, 0, 0}}, ERROR_SUCCESS, 0},
        {"five bytes", {.key = true, .value = sim::Bytes{7, 0, 0, 0, 0}}, ERROR_SUCCESS, 0},
        {"empty value", {.key = true, .value = sim::Bytes{}}, ERROR_SUCCESS, 0},
        {"key cannot be opened",
         {.key = true, .value = sim::Bytes{7, 0, 0, 0}, .openKeyError = ERROR_ACCESS_DENIED},
         ERROR_ACCESS_DENIED,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        Arrange(c.before, "UserExtras");
        // Every bit starts set, so each path must write the flags, and every refusal must clear
        // them to 0.
        DividerChoices choices = {0xFFFFFFFFu};
        EXPECT_EQ(LoadDividerChoices(&choices), c.status);
        EXPECT_EQ(choices.flags, c.flags);
        if (c.before.value) {
            ASSERT_NE(StoredValue("UserExtras"), nullptr);
            // The stored bytes stay as arranged, because loading never rewrites a value, including
            // one it rejects.
            EXPECT_EQ(Hex(StoredValue("UserExtras")->data), Hex(*c.before.value))
                << "reading changes nothing";
        }
        EXPECT_EQ(sim::W().openKeys, 0);
        EXPECT_EQ(sim::FindRegistryKey(kKey) != nullptr, c.before.key) << "reading never creates the key";
        ExpectNoViolations();
    }
}

// The choices switched on are written as 4 binary bytes. Switched off, they
// write nothing, not even a key, unless initialisation read them on: then
// the value goes, and the other values stay.
TEST_F(SettingsTest, SaveDividerChoices) {
    struct Case {
        const char* name;
        RegistryBefore before;
        // stored is the state read at initialisation. Whether switching off deletes the value
        // depends on it, not on what the registry now holds. So with stored 0, an unreadable 0x0F
        // value stays.
        uint32_t stored;  // as initialisation read them
        uint32_t flags;
        int32_t status;
        const char* after;  // the value's bytes afterwards; null: no value
        bool keyAfter;
        // Writing the choices on takes three registry calls, and so does deleting them. With
        // stored and flags both 0, no registry call is made. When the key has vanished, one failed
        // open is the only call and its error is returned.
        int registryCalls;  // Win32 registry functions called
    };
    const uint32_t shown = kChoicesShown;
    const Case cases[] = {
        {"shown, no key yet", {}, 0, shown, ERROR_SUCCESS, "04000000", true, 3},
        {"Replace ticked", {.key = true}, 0, shown | kReplaceExisting, ERROR_SUCCESS, "05000000", true, 3},
        {"both ticked over a value of another type",
         {.key = true, .value = sim::Bytes{'x', 0}, .type = REG_SZ},
         0,
         shown | kReplaceExisting | kBothMargins,
         ERROR_SUCCESS,
         "07000000",
         true,
         3},
        {"switched off as read: nothing at all", {.key = true}, 0, 0, ERROR_SUCCESS, nullptr, true, 0},
        {"switched off without a key makes none", {}, 0, 0, ERROR_SUCCESS, nullptr, false, 0},
        {"switched off, a value not understood stays",
         {.key = true, .value = sim::Bytes{0x0F, 0, 0, 0}},
         0,
         0,
         ERROR_SUCCESS,
         "0f000000",
         true,
         0},
        {"switched off after reading them on deletes the value",
         {.key = true, .value = sim::Bytes{5, 0, 0, 0}},
         shown | kReplaceExisting,
         0,
         ERROR_SUCCESS,
         nullptr,
         true,
         3},
        {"switched off after reading them on, the key gone meanwhile",
         {},
         shown,
         0,
         ERROR_FILE_NOT_FOUND,
         nullptr,
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        Arrange(c.before, "UserExtras");
        const DividerChoices stored = {c.stored};
        const DividerChoices choices = {c.flags};
        EXPECT_EQ(SaveDividerChoices(&choices, &stored), c.status);
        const sim::RegValue* value = StoredValue("UserExtras");
        if (c.after == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr) << "value named \"UserExtras\" as written";
            EXPECT_EQ(Hex(value->data), c.after);
        }
        // A type is checked only where something was written. In the switched-off cases the value
        // found is the one arranged before.
        if (c.after != nullptr && c.flags != 0) {
            EXPECT_EQ(value->type, static_cast<uint32_t>(REG_BINARY));
        }
        EXPECT_EQ(sim::FindRegistryKey(kKey) != nullptr, c.keyAfter);
        if (c.before.key) {
            EXPECT_NE(StoredValue("Unrelated"), nullptr) << "other values stay";
        }
        int registryCalls = 0;
        for (const auto& [name, count] : sim::W().win32Calls) {
            // rfind with position 0 is a prefix test: it adds every simulated Win32 call whose
            // name starts with "Reg".
            if (name.rfind("Reg", 0) == 0) registryCalls += count;
        }
        EXPECT_EQ(registryCalls, c.registryCalls);
        EXPECT_EQ(sim::W().openKeys, 0);
        ExpectNoViolations();
    }
}

TEST_F(SettingsTest, ChoicesThatCannotBeWrittenLeaveTheValue) {
    struct Case {
        const char* name;
        uint32_t flags;
    };
    const Case cases[] = {{"shown: the key cannot be created", kChoicesShown | kBothMargins},
                          {"switched off: the key cannot be opened", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        // Both create and open are made to fail. The shown case fails when creating the key; the
        // off case, whose stored state says shown, fails when opening the key to delete. Either
        // way the old 05000000 stays.
        sim::PutRegistryValue(kKey, "UserExtras", REG_BINARY, sim::Bytes{5, 0, 0, 0});
        sim::W().createKeyError = ERROR_ACCESS_DENIED;
        sim::W().openKeyError = ERROR_ACCESS_DENIED;
        const DividerChoices stored = {kChoicesShown | kReplaceExisting};
        const DividerChoices choices = {c.flags};
        EXPECT_EQ(SaveDividerChoices(&choices, &stored), ERROR_ACCESS_DENIED);
        ASSERT_NE(StoredValue("UserExtras"), nullptr);
        EXPECT_EQ(Hex(StoredValue("UserExtras")->data), "05000000");
        EXPECT_EQ(sim::W().openKeys, 0);
        ExpectNoViolations();
    }
}

// Every state the module can hold comes back as it was saved.
TEST_F(SettingsTest, ChoicesSavedLoadBack) {
    for (uint32_t flags :
         {0u, kChoicesShown, kChoicesShown | kReplaceExisting, kChoicesShown | kBothMargins, kKnownChoices}) {
        SCOPED_TRACE(flags);
        sim::Reset();
        const DividerChoices stored = {kKnownChoices};
        const DividerChoices saved = {flags};
        // This call writes kKnownChoices with itself as the stored state. The next save then
        // starts from an existing key and value, and since stored has those choices on, saving 0
        // exercises deletion.
        SaveDividerChoices(&stored, &stored);  // the key and a value, as an earlier run left them
        SaveDividerChoices(&saved, &stored);
        DividerChoices loaded = {0xFFFFFFFFu};
        EXPECT_EQ(LoadDividerChoices(&loaded), ERROR_SUCCESS);
        EXPECT_EQ(loaded.flags, flags);
    }
}

// Whatever type a stored value has and however long it is, from empty to 40
// bytes: a flag of up to two bytes replaces the low-order bytes it holds and
// a longer one counts as missing; a record of exactly 30 bytes is taken byte
// for byte and any other length leaves the defaults. Nothing is written.
TEST_F(SettingsTest, ValuesOfEveryTypeAndEveryLengthUpToFortyBytes) {
    // Besides the named types, unnamed codes and 0xFFFFFFFF are included, to show that neither
    // load looks at the type.
    const uint32_t types[] = {
        REG_NONE, REG_SZ, 2 /* REG_EXPAND_SZ */, REG_BINARY, REG_DWORD, 5, 6, 7 /* REG_MULTI_SZ */, 8,
        9,        10,     11 /* REG_QWORD */,    0xFFFFFFFFu};
    for (uint32_t type : types) {
        for (size_t length = 0; length <= 40; ++length) {
            SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(length) + " bytes");
            sim::Reset();
            sim::Bytes bytes(length);
            // The bytes run 0x41, 0x42 and so on. One byte over 0x3456 therefore gives 0x3441, and
            // two bytes give 0x4241 little-endian.
            for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(0x41 + i);
            sim::PutRegistryValue(kKey, "ShowWarning", type, bytes);
            sim::PutRegistryValue(kKey, "UserDialog", type, bytes);

            int16_t flag = 0x3456;
            EXPECT_EQ(LoadShowWarning(&flag), ERROR_SUCCESS);
            if (length == 0) {
                EXPECT_EQ(flag, 0x3456);
            } else if (length == 1) {
                EXPECT_EQ(flag, 0x3441);
            } else if (length == 2) {
                EXPECT_EQ(flag, 0x4241);
            } else {
                EXPECT_EQ(flag, 1);
            }

            DividerSettings record;
            std::memset(&record, 0xEE, sizeof record);
            EXPECT_EQ(LoadDividerSettings(&record), ERROR_SUCCESS);
            // Only a length of exactly 30 replaces the record; every other length from 0 to 40
            // leaves the defaults over the sentinel.
            EXPECT_EQ(RecordHex(record), length == 30 ? Hex(bytes) : Squeezed(kDefaultsOverSentinel));

            const sim::RegValue* storedFlag = StoredValue("ShowWarning");
            const sim::RegValue* storedRecord = StoredValue("UserDialog");
            ASSERT_TRUE(storedFlag && storedRecord);
            EXPECT_EQ(storedFlag->type, type);
            EXPECT_EQ(Hex(storedFlag->data), Hex(bytes)) << "reading changes nothing";
            EXPECT_EQ(storedRecord->type, type);
            EXPECT_EQ(Hex(storedRecord->data), Hex(bytes));
            EXPECT_EQ(sim::W().openKeys, 0);
            ExpectNoViolations();
        }
    }
}
