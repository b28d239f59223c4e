// The host's document: an ordered record store per tag, the record services
// that reach it, and the ways a host may answer a scan of its records.
//
// The simulated host and the Wine test host both export these services; each
// passes its own Document and Ledger.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ledger.h"
#include "model/records.h"
#include "platform/host_services.h"

namespace model {

struct Document {
    // Records by tag, then key in (number, sub) order. Text blocks are keyed
    // by number alone (sub is always 0 in the store and never written back).
    std::map<uint32_t, std::map<Key, Bytes>> records;
    std::map<uint32_t, int> creations;                // HostCreateRecord calls per tag
    std::set<std::pair<uint32_t, int>> refuseCreate;  // (tag, nth creation, 1-based)
    int prePlacements = 0;

    // How the host answers a scan of its records.
    // Text blocks, by number, whose size query (HostLoadRecord with a null
    // buffer) answers 0 with *size untouched.
    std::set<int16_t> failTextBlockSize;
    // Sizes the size query reports for these text blocks instead of the
    // stored size; loading still copies min(*size, stored size) bytes.
    std::map<int16_t, int32_t> reportedTextBlockSize;
    // HostNextRecord reads key numbers as unsigned 16-bit, so 0x8000 and up
    // come after 32767.
    bool unsignedKeyNumbers = false;
    // Record service calls that fail: (service, nth call of it, 1-based, as
    // counted in the ledger's hostCalls), e.g. {"HostNextRecord", 3}. Such a
    // call answers 0 and does nothing: the key, size and buffer stay as the
    // caller had them and no record is read, stored or removed.
    std::set<std::pair<std::string, int>> failRecordCalls;
    // Observed: the tag and key of every HostDeleteRecord, in call order,
    // whether a record was there or not.
    std::vector<std::pair<uint32_t, Key>> deletions;
    // Observed: the tag and the key as the caller gave it (before the host
    // assigned any part) of every HostCreateRecord with a key, in call order,
    // refused ones too.
    std::vector<std::pair<uint32_t, Key>> creationKeys;
};

// The record services, counted and logged in the ledger with their contract
// checks; 16-bit answers as Answer16 gives them.
int32_t LoadRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, void* buffer,
                   int32_t* size, int32_t version);
int32_t CreateRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, const void* buffer,
                     int32_t size, int32_t version);
int32_t DeleteRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, int32_t version);
int32_t NextRecord(Document& document, Ledger& ledger, uint32_t tag, RecordKey* key, void* buffer,
                   int32_t size, int32_t version);
int32_t PrePlacement(Document& document, Ledger& ledger, int32_t one, int32_t zero, int32_t version);

// Document set-up and read-back. Text blocks keep sub 0 whatever the key says.
void PutRecord(Document& document, uint32_t tag, Key key, const Bytes& bytes);
std::optional<Bytes> GetRecord(const Document& document, uint32_t tag, Key key);
// A PageSpecRecord for each of pages 1 to count, and none beyond.
void SetPageCount(Document& document, size_t count);
void SetUnit(Document& document, int16_t code);      // UnitPrefsRecord with the code at offset 30
void SetPartMode(Document& document, int16_t mode);  // PartModeRecord (-2, 0) with the mode at offset 8
void PutTextBlock(Document& document, int16_t number, const std::string& latin1Text);  // text and its zero
void PutTextLayout(Document& document, Key key, int16_t textBlock);
void PutPageText(Document& document, Key key, int16_t textLayout);

}  // namespace model
