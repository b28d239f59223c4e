// The record store behind the host's record services.
#include "model/document.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace model {

namespace {

// Passed as a key's number or sub, this asks CreateRecord to pick a free value. NextSub also
// returns it to mean that no sub is left.
constexpr int16_t kAssign = -1;  // a key part the host is asked to assign

// Sizes of the zero-filled records that the Set and Put helpers below seed into the store.
constexpr size_t kPageSpecSize = 22;
constexpr size_t kUnitPrefsSize = 61;
constexpr size_t kUnitCodeOffset = 30;
constexpr size_t kPartModeSize = 12;
constexpr size_t kPartModeOffset = 8;
constexpr int16_t kPartModeNumber = -2;
constexpr size_t kTextLayoutSize = 48;
constexpr size_t kPageTextSize = 24;

// The tag as it appears in the ledger's log, eight hex digits: tag 255 becomes "0x000000ff".
std::string TagArgument(uint32_t tag) { return Format("0x%08x", tag); }

// Text blocks are keyed by number alone.
Key StoredKey(uint32_t tag, Key key) {
    // Every store, lookup and erase goes through this, so a text block is found whatever sub the
    // caller passes.
    if (tag == kTextBlockTag) key.sub = 0;
    return key;
}

// Null when the tag never had a record. Only CreateRecord and PutRecord add a tag's map, through
// operator[].
std::map<Key, Bytes>* RecordsOf(Document& document, uint32_t tag) {
    auto found = document.records.find(tag);
    return found == document.records.end() ? nullptr : &found->second;
}

// Copies at most size bytes and never writes past the record's length. For example, a 30-byte
// record into a size of 20 copies 20 bytes, and a 12-byte record into 20 leaves the last 8
// untouched.
void CopyOut(const Bytes& record, void* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    const size_t count = std::min(record.size(), static_cast<size_t>(size));
    if (count > 0) std::memcpy(buffer, record.data(), count);
}

// The number one above the tag's highest, at least 1; 0 when none is left.
// The store is in (number, sub) order, so the highest number is the last
// key's.
int16_t NextNumber(const std::map<Key, Bytes>& records) {
    // Negative numbers count as 0, so a store holding only key -2 gives 1. A highest number of
    // INT16_MAX gives 0, which CreateRecord treats as failure.
    const int32_t highest = records.empty() ? 0 : std::max<int32_t>(0, records.rbegin()->first.number);
    return highest < INT16_MAX ? static_cast<int16_t>(highest + 1) : 0;
}

// The sub one above the highest under the number, at least 0; -1 when none
// is left. The highest sub under the number is the last key before the
// next number's.
int16_t NextSub(const std::map<Key, Bytes>& records, int16_t number) {
    int32_t highest = -1;
    // upper_bound on (number, INT16_MAX) lands on the first key of a higher number. For keys
    // (3,0), (3,4) and (5,1), number 3 gives 5, while number 4 finds (3,4) before it and gives 0.
    auto after = records.upper_bound(Key{number, INT16_MAX});
    if (after != records.begin() && std::prev(after)->first.number == number)
        highest = std::prev(after)->first.sub;
    return highest < INT16_MAX ? static_cast<int16_t>(highest + 1) : kAssign;
}

// The first record strictly after the key: in (number, sub) order, or with
// unsignedKeyNumbers the numbers read as unsigned 16-bit.
std::map<Key, Bytes>::iterator FirstAfter(const Document& document, std::map<Key, Bytes>& records,
                                          Key after) {
    // In unsigned mode this is a linear scan, so number -1 reads as 65535 and comes after 1000.
    if (!document.unsignedKeyNumbers) return records.upper_bound(after);
    auto less = [](Key a, Key b) {
        const auto aNumber = static_cast<uint16_t>(a.number);
        const auto bNumber = static_cast<uint16_t>(b.number);
        return aNumber != bNumber ? aNumber < bNumber : a.sub < b.sub;
    };
    auto first = records.end();
    for (auto it = records.begin(); it != records.end(); ++it) {
        // Keeps the least key that is still greater than the starting key.
        if (less(after, it->first) && (first == records.end() || less(it->first, first->first))) first = it;
    }
    return first;
}

// Whether this call of a record service is one failRecordCalls makes
// fail; the call has been counted already.
bool CallFails(const Document& document, const Ledger& ledger, const char* service) {
    // failRecordCalls holds (service, nth call) pairs. For example, {"HostLoadRecord", 2} fails
    // only the second load.
    if (document.failRecordCalls.empty()) return false;
    auto counted = ledger.hostCalls.find(service);
    return counted != ledger.hostCalls.end() &&
           document.failRecordCalls.count({service, counted->second}) != 0;
}

// Writes a stored key back into the caller's; a text block's sub is left
// as the caller had it.
void WriteBack(uint32_t tag, Key stored, RecordKey* key) {
    key->number = stored.number;
    if (tag != kTextBlockTag) key->sub = stored.sub;
}

void Put16(Bytes& bytes, size_t offset, int16_t value) {
    // Written in native byte order at the given offset. The caller must leave two bytes of room.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

}  // namespace

int32_t LoadRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, void* buffer,
                   int32_t* size, int32_t version) {
    // Logging and the version check come before the argument checks, so even a breaching call is
    // logged and counted.
    LogHost(ledger, "HostLoadRecord", TagArgument(tag));
    CheckVersion(ledger, "HostLoadRecord", version);
    if (key == nullptr || size == nullptr) {
        Breach(ledger, "HostLoadRecord: null key or size pointer");
        return Answer16(ledger, 0);
    }
    if (CallFails(document, ledger, "HostLoadRecord")) return Answer16(ledger, 0);
    std::map<Key, Bytes>* records = RecordsOf(document, tag);
    if (records == nullptr) return Answer16(ledger, 0);
    auto found = records->find(StoredKey(tag, Key{key->number, key->sub}));
    if (found == records->end()) return Answer16(ledger, 0);
    // The size overrides apply only to size queries on text blocks: failTextBlockSize makes the
    // query fail, and reportedTextBlockSize replaces the real length.
    if (buffer == nullptr && tag == kTextBlockTag) {
        if (document.failTextBlockSize.count(key->number) != 0) return Answer16(ledger, 0);
        auto reported = document.reportedTextBlockSize.find(key->number);
        if (reported != document.reportedTextBlockSize.end()) {
            *size = reported->second;
            return Answer16(ledger, 1);
        }
    }
    // With no buffer, the size is only reported. With a buffer, *size is the capacity and is left
    // unchanged.
    if (buffer == nullptr) {
        *size = static_cast<int32_t>(found->second.size());
    } else {
        CopyOut(found->second, buffer, *size);
    }
    return Answer16(ledger, 1);
}

int32_t CreateRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, const void* buffer,
                     int32_t size, int32_t version) {
    LogHost(ledger, "HostCreateRecord", TagArgument(tag));
    CheckVersion(ledger, "HostCreateRecord", version);
    // Counted before the argument checks, so refuseCreate's nth counts every call, breaching ones
    // included.
    const int nth = ++document.creations[tag];
    if (key == nullptr || size < 0 || (buffer == nullptr && size > 0)) {
        Breach(ledger,
               Format("HostCreateRecord: null key, or %d bytes from %s", size, buffer ? "a buffer" : "null"));
        return Answer16(ledger, 0);
    }
    // Records the key as the caller passed it, before any assignment, even when the creation is
    // refused afterwards.
    document.creationKeys.emplace_back(tag, Key{key->number, key->sub});
    if (document.refuseCreate.count({tag, nth}) != 0 || CallFails(document, ledger, "HostCreateRecord")) {
        return Answer16(ledger, 0);
    }

    std::map<Key, Bytes>& records = document.records[tag];
    Key stored = StoredKey(tag, Key{key->number, key->sub});
    // For example, with numbers 1 and 2 stored, a number of -1 becomes 3.
    if (stored.number == kAssign) {
        stored.number = NextNumber(records);
        if (stored.number == 0) return Answer16(ledger, 0);
    }
    // Text blocks skip this, because StoredKey has already set their sub to 0.
    if (tag != kTextBlockTag && stored.sub == kAssign) {
        stored.sub = NextSub(records, stored.number);
        if (stored.sub == kAssign) return Answer16(ledger, 0);
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // An existing record under the key is overwritten. A size of 0 stores an empty record.
    records[stored] = size > 0 ? Bytes(bytes, bytes + size) : Bytes();
    // The caller learns any number or sub that was assigned here.
    WriteBack(tag, stored, key);
    return Answer16(ledger, 1);
}

int32_t DeleteRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, int32_t version) {
    LogHost(ledger, "HostDeleteRecord", TagArgument(tag));
    CheckVersion(ledger, "HostDeleteRecord", version);
    if (key == nullptr) {
        Breach(ledger, "HostDeleteRecord: null key");
        return Answer16(ledger, 0);
    }
    // Logged with the caller's key before the failure check, so refused deletions appear too.
    document.deletions.emplace_back(tag, Key{key->number, key->sub});
    if (CallFails(document, ledger, "HostDeleteRecord")) return Answer16(ledger, 0);
    std::map<Key, Bytes>* records = RecordsOf(document, tag);
    if (records == nullptr) return Answer16(ledger, 0);
    // Returns 1 only when a record was actually removed.
    return Answer16(ledger, records->erase(StoredKey(tag, Key{key->number, key->sub})) != 0 ? 1 : 0);
}

int32_t NextRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, void* buffer,
                   int32_t size, int32_t version) {
    LogHost(ledger, "HostNextRecord", TagArgument(tag));
    CheckVersion(ledger, "HostNextRecord", version);
    if (key == nullptr) {
        Breach(ledger, "HostNextRecord: null key");
        return Answer16(ledger, 0);
    }
    if (CallFails(document, ledger, "HostNextRecord")) return Answer16(ledger, 0);
    std::map<Key, Bytes>* records = RecordsOf(document, tag);
    if (records == nullptr) return Answer16(ledger, 0);
    // Text blocks all sit at sub 0, so the first key after (number, 0) is
    // the first greater number.
    auto next = FirstAfter(document, *records, StoredKey(tag, Key{key->number, key->sub}));
    if (next == records->end()) return Answer16(ledger, 0);
    // The key is advanced even when buffer is null or size is 0, so a caller can walk the keys
    // without reading any bytes.
    WriteBack(tag, next->first, key);
    CopyOut(next->second, buffer, size);
    return Answer16(ledger, 1);
}

int32_t PrePlacement(Document& document, Ledger& ledger, int32_t one, int32_t zero, int32_t version) {
    LogHost(ledger, "HostPrePlacement", Format("%d,%d", one, zero));
    CheckVersion(ledger, "HostPrePlacement", version);
    // A breach is recorded but the call still counts and returns 1. Unlike the record services, it
    // answers without Answer16.
    if (one != 1 || zero != 0) {
        Breach(ledger, Format("HostPrePlacement: arguments (%d, %d), not (1, 0)", one, zero));
    }
    ++document.prePlacements;
    return 1;
}

// Seeds the store directly, with no ledger entry, version check or failure injection.
void PutRecord(Document& document, uint32_t tag, Key key, const Bytes& bytes) {
    document.records[tag][StoredKey(tag, key)] = bytes;
}

// Reads without touching the ledger and returns a copy of the record's bytes.
std::optional<Bytes> GetRecord(const Document& document, uint32_t tag, Key key) {
    auto byTag = document.records.find(tag);
    if (byTag == document.records.end()) return std::nullopt;
    auto found = byTag->second.find(StoredKey(tag, key));
    if (found == byTag->second.end()) return std::nullopt;
    return found->second;
}

void SetPageCount(Document& document, size_t count) {
    // Replaces every page-spec record with count zeroed records keyed 1..count, so a count of 0
    // leaves none.
    document.records.erase(kPageSpecTag);
    for (size_t page = 1; page <= count; ++page) {
        PutRecord(document, kPageSpecTag, Key{static_cast<int16_t>(page), 0}, Bytes(kPageSpecSize, 0));
    }
}

void SetUnit(Document& document, int16_t code) {
    Bytes record(kUnitPrefsSize, 0);
    // A zeroed 61-byte record at key (0,0) carrying only the code at offset 30.
    Put16(record, kUnitCodeOffset, code);
    PutRecord(document, kUnitPrefsTag, Key{0, 0}, record);
}

void SetPartMode(Document& document, int16_t mode) {
    Bytes record(kPartModeSize, 0);
    // A zeroed record under key number -2, sub 0, with the mode at offset 8.
    Put16(record, kPartModeOffset, mode);
    PutRecord(document, kPartModeTag, Key{kPartModeNumber, 0}, record);
}

void PutTextBlock(Document& document, int16_t number, const std::string& latin1Text) {
    Bytes record(latin1Text.begin(), latin1Text.end());
    // The text is stored byte for byte with no conversion and a terminating zero added, so "ab" is
    // stored as 3 bytes.
    record.push_back(0);
    PutRecord(document, kTextBlockTag, Key{number, 0}, record);
}

void PutTextLayout(Document& document, Key key, int16_t textBlock) {
    // As the module writes its own: the text block, 100 at 8, 0x1A08 at 14.
    Bytes record(kTextLayoutSize, 0);
    Put16(record, 0, textBlock);
    Put16(record, 8, 100);
    Put16(record, 14, 0x1A08);
    PutRecord(document, kTextLayoutTag, key, record);
}

void PutPageText(Document& document, Key key, int16_t textLayout) {
    // The layout, no offsets, and the key's page as start and end page.
    Bytes record(kPageTextSize, 0);
    Put16(record, 0, textLayout);
    // The start page and end page both repeat the key's number.
    Put16(record, 6, key.number);
    Put16(record, 8, key.number);
    PutRecord(document, kPageTextTag, key, record);
}

}  // namespace model
