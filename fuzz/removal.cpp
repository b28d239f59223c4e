// Divider removal over any document: text blocks of any bytes, with or
// without a terminating zero, whose size the host reports as stored, as any
// other number, or not at all; layouts and page texts of any bytes and any
// keys, chained by any numbers; a host that orders key numbers signed or
// unsigned; and a host that fails any call of its record services.
//
// Whatever the document, removal may delete only a page text of a divider
// of the requested size in the requested range: a page text record on a
// page in the range whose layout number names a layout of a text block
// whose text, as the host reports it, is the plain or the numbered divider
// text of the size. It deletes after every scan has ended, each key once,
// and returns the number of deletions. When the host fails no call, what it
// deletes, and in which order, is checked against a plain model of the
// scans.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/divider_records.h"
#include "engine/divider_removal.h"
#include "fuzz_support.h"
#include "sim/sim.h"
#include "tests/unit/address_sanitizer.h"

namespace {

const int16_t kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48};
constexpr size_t kSizeCount = sizeof kSizes / sizeof kSizes[0];
constexpr int32_t kLargestSize = 2147483647;

using Key = sim::Key;
using Bytes = sim::Bytes;

struct Block {
    int16_t number = 0;
    Bytes bytes;
    bool sizeFails = false;
    bool reported = false;
    int32_t reportedSize = 0;
};

struct Case {
    int16_t fromPage = 0;
    int16_t toPage = 0;
    int16_t fontSize = 0;
    bool unsignedKeys = false;
    std::vector<Block> blocks;  // by number; a later one of the same number replaces an earlier
    std::map<Key, Bytes> layouts;
    std::map<Key, Bytes> pageTexts;
    std::set<std::pair<std::string, int>> failures;
};

std::string PlainText(int16_t size) {
    return fuzz::Format("^font(EngraverFontSet)^size(%d)^efx(plain)\xBB", size);
}
std::string NumberedText(int16_t size) {
    return fuzz::Format("^font(EngraverFontSet,8194)^size(%d)^efx(plain)\xBB", size);
}

// One of the list's sizes most of the time, else any number.
int16_t ReadSize(fuzz::Input& in) {
    const uint8_t pick = in.Byte();
    return pick < kSizeCount ? kSizes[pick] : in.I16();
}

Bytes Append(Bytes bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes Record16(int16_t value, size_t size) {
    Bytes bytes(size, 0);
    const uint16_t bits = static_cast<uint16_t>(value);
    bytes[0] = static_cast<uint8_t>(bits & 0xFF);
    bytes[1] = static_cast<uint8_t>(bits >> 8);
    return bytes;
}

// Under AddressSanitizer no buffer above 64 MiB can be had: allocating and
// freeing one of 2 GiB costs the sanitizer a few tenths of a second, and
// removal's handling of a text buffer it cannot get is what sizes above
// that show here. (The unit tests and the plain replay allocate 2 GiB.)
#if defined(STAVENOR_UNDER_ASAN)
constexpr int64_t kLargestBuffer = int64_t{64} << 20;
#else
constexpr int64_t kLargestBuffer = INT64_MAX;
#endif

// A size the host reports for a text block: near the stored size, one of
// the edges, any 16-bit number or any 32-bit number.
int32_t ReadReportedSize(fuzz::Input& in, size_t storedSize) {
    const int32_t edges[] = {0, -1, 1, INT32_MIN, kLargestSize, kLargestSize - 1, 1 << 20, 65536};
    const uint8_t kind = in.Byte();
    switch (kind % 4) {
        case 0: return static_cast<int32_t>(storedSize) + kind / 4 - 32;
        case 1: return edges[(kind / 4) % (sizeof edges / sizeof edges[0])];
        case 2: return in.I16();
        default: return in.I32();
    }
}

// A number named by the input: one of the numbers given, or any.
int16_t ReadReference(fuzz::Input& in, const std::vector<int16_t>& numbers) {
    const uint8_t pick = in.Byte();
    return pick < numbers.size() ? numbers[pick] : in.I16();
}

Case ReadCase(fuzz::Input& in) {
    Case c;
    c.fromPage = in.I16();
    c.toPage = in.I16();
    c.fontSize = ReadSize(in);
    c.unsignedKeys = in.Bool();

    std::vector<int16_t> blockNumbers;
    for (size_t n = in.Below(16); n > 0; --n) {
        Block block;
        block.number = in.I16();
        const uint8_t form = in.Byte();
        switch (form % 4) {
            case 0: block.bytes = Append({}, PlainText(ReadSize(in))); break;
            case 1: block.bytes = Append({}, NumberedText(ReadSize(in))); break;
            case 2: block.bytes = in.Sized(); break;
            default:
                block.bytes = in.Sized();
                block.bytes = Append(block.bytes, PlainText(ReadSize(in)));
                break;
        }
        if ((form & 0x04) != 0) {
            const Bytes more = in.Sized();
            block.bytes.insert(block.bytes.end(), more.begin(), more.end());
        }
        if ((form & 0x08) == 0) block.bytes.push_back(0);
        if ((form & 0x10) != 0) block.sizeFails = true;
        if ((form & 0x20) != 0) {
            block.reported = true;
            block.reportedSize = ReadReportedSize(in, block.bytes.size());
        }
        blockNumbers.push_back(block.number);
        c.blocks.push_back(block);
    }

    std::vector<int16_t> layoutNumbers;
    for (size_t n = in.Below(16); n > 0; --n) {
        const Key key{in.I16(), in.I16()};
        const uint8_t form = in.Byte();
        const int16_t block = ReadReference(in, blockNumbers);
        c.layouts[key] = (form & 1) == 0 ? Record16(block, 48) : in.Sized();
        layoutNumbers.push_back(key.number);
    }

    for (size_t n = in.Below(32); n > 0; --n) {
        const uint8_t form = in.Byte();
        const int16_t page = (form & 2) == 0 ? static_cast<int16_t>(in.Byte() % 8) : in.I16();
        const Key key{page, in.I16()};
        const int16_t layout = ReadReference(in, layoutNumbers);
        c.pageTexts[key] = (form & 1) == 0 ? Record16(layout, 24) : in.Sized();
    }

    const char* const services[] = {"HostLoadRecord", "HostNextRecord", "HostDeleteRecord"};
    for (size_t n = in.Below(4); n > 0; --n) {
        const char* service = services[in.Below(3)];
        c.failures.insert({service, 1 + in.U16()});
    }
    return c;
}

void Arrange(const Case& c) {
    sim::Reset();
    sim::W().unsignedKeyNumbers = c.unsignedKeys;
    for (const Block& block : c.blocks) {
        sim::PutRecord(fuzz::tags::TextBlock, {block.number, 0}, block.bytes);
        sim::W().failTextBlockSize.erase(block.number);
        sim::W().reportedTextBlockSize.erase(block.number);
        if (block.sizeFails) sim::W().failTextBlockSize.insert(block.number);
        if (block.reported) sim::W().reportedTextBlockSize[block.number] = block.reportedSize;
    }
    for (const auto& [key, bytes] : c.layouts) sim::PutRecord(fuzz::tags::TextLayout, key, bytes);
    for (const auto& [key, bytes] : c.pageTexts) sim::PutRecord(fuzz::tags::PageText, key, bytes);
    sim::W().failRecordCalls = c.failures;
}

// ---------------------------------------------------------------- the model

// The blocks as the document holds them: the last one given for a number.
std::map<int16_t, Block> BlocksByNumber(const Case& c) {
    std::map<int16_t, Block> blocks;
    for (const Block& block : c.blocks) blocks[block.number] = block;
    return blocks;
}

// The size the host reports for a block, or -1 when it reports none that a
// text can have.
int64_t ReportedSize(const Block& block) {
    if (block.sizeFails) return -1;
    const int64_t size = block.reported ? block.reportedSize : static_cast<int64_t>(block.bytes.size());
    if (size < 0 || size >= kLargestSize) return -1;
    return size;
}

// The block's text as the host hands it out: the reported size of its
// bytes, or all of them, up to the first zero. A block whose text buffer
// cannot be had holds no divider.
bool IsDivider(const Block& block, int16_t size) {
    const int64_t reported = ReportedSize(block);
    if (reported < 0 || reported + 1 > kLargestBuffer) return false;
    size_t length = block.bytes.size() < static_cast<uint64_t>(reported) ? block.bytes.size()
                                                                         : static_cast<size_t>(reported);
    for (size_t i = 0; i < length; ++i) {
        if (block.bytes[i] == 0) length = i;
    }
    const std::string text(block.bytes.begin(), block.bytes.begin() + static_cast<std::ptrdiff_t>(length));
    return text == PlainText(size) || text == NumberedText(size);
}

// The first 16 bits of a record as read into a cleared buffer.
int16_t First16(const Bytes& bytes) {
    const unsigned low = bytes.size() > 0 ? bytes[0] : 0;
    const unsigned high = bytes.size() > 1 ? bytes[1] : 0;
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

bool OnRange(const Case& c, int16_t page) {
    const int64_t unsignedPage = static_cast<uint16_t>(page);
    return c.fromPage <= unsignedPage && unsignedPage <= c.toPage;
}

// The order in which the host's scan meets keys: numbers signed, or
// unsigned for a host that reads them so; then subs.
bool Before(const Case& c, Key a, Key b) {
    const int64_t an = c.unsignedKeys ? static_cast<uint16_t>(a.number) : a.number;
    const int64_t bn = c.unsignedKeys ? static_cast<uint16_t>(b.number) : b.number;
    return an != bn ? an < bn : a.sub < b.sub;
}

std::vector<Key> InScanOrder(const Case& c, const std::map<Key, Bytes>& records, Key after, bool fromItself) {
    std::vector<Key> keys;
    for (const auto& [key, bytes] : records) {
        if (Before(c, after, key) || (fromItself && key == after)) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [&c](Key a, Key b) { return Before(c, a, b); });
    return keys;
}

// What removal must delete when the host fails nothing, in the order of
// deletion.
std::vector<Key> ExpectedDeletions(const Case& c) {
    const std::map<int16_t, Block> blocks = BlocksByNumber(c);
    std::map<Key, Bytes> blockRecords;
    for (const auto& [number, block] : blocks) blockRecords[{number, 0}] = block.bytes;

    std::vector<Key> found;
    for (const Key& blockKey : InScanOrder(c, blockRecords, {0, 0}, false)) {
        const Block& block = blocks.at(blockKey.number);
        if (ReportedSize(block) < 0) break;
        if (!IsDivider(block, c.fontSize)) continue;
        for (const Key& layoutKey : InScanOrder(c, c.layouts, {0, 0}, false)) {
            if (First16(c.layouts.at(layoutKey)) != block.number) continue;
            for (const Key& textKey : InScanOrder(c, c.pageTexts, {1, 0}, true)) {
                if (First16(c.pageTexts.at(textKey)) == layoutKey.number && OnRange(c, textKey.number)) {
                    found.push_back(textKey);
                }
            }
        }
    }
    std::vector<Key> deleted;
    for (const Key& key : found) {
        if (std::find(deleted.begin(), deleted.end(), key) == deleted.end()) deleted.push_back(key);
    }
    return std::vector<Key>(deleted.rbegin(), deleted.rend());
}

// Whether removal may delete the page text at the key: a page text of a
// divider of the size in the range, whatever the order of the scans.
bool MayDelete(const Case& c, Key key) {
    const auto text = c.pageTexts.find(key);
    if (text == c.pageTexts.end() || !OnRange(c, key.number)) return false;
    const int16_t layoutNumber = First16(text->second);
    const std::map<int16_t, Block> blocks = BlocksByNumber(c);
    for (const auto& [layoutKey, layout] : c.layouts) {
        if (layoutKey.number != layoutNumber) continue;
        const auto block = blocks.find(First16(layout));
        if (block != blocks.end() && IsDivider(block->second, c.fontSize)) return true;
    }
    return false;
}

std::string KeysText(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys) text += fuzz::Format(" (%d,%d)", key.number, key.sub);
    return text;
}

}  // namespace

#if defined(STAVENOR_UNDER_ASAN)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const Case c = ReadCase(in);
    Arrange(c);
    PrepareDividerTemplates("EngraverFontSet");
    const std::map<uint32_t, std::map<Key, Bytes>> before = sim::W().records;

    const int32_t removed = RemoveDividers(c.fromPage, c.toPage, c.fontSize);

    std::vector<Key> deleted;
    for (const auto& [tag, key] : sim::W().deletions) {
        FUZZ_CHECK(tag == fuzz::tags::PageText, "a record of tag 0x%08x deleted at (%d,%d)", tag, key.number,
                   key.sub);
        FUZZ_CHECK(MayDelete(c, key), "page text (%d,%d) deleted, not a size-%d divider on pages %d to %d",
                   key.number, key.sub, c.fontSize, c.fromPage, c.toPage);
        FUZZ_CHECK(std::find(deleted.begin(), deleted.end(), key) == deleted.end(),
                   "page text (%d,%d) deleted twice", key.number, key.sub);
        deleted.push_back(key);
    }
    FUZZ_EQ(removed, deleted.size(), "RemoveDividers' count against its deletions");

    // The document changes only once every scan has ended.
    const std::vector<std::string>& log = sim::W().callLog;
    size_t firstDeletion = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("HostDeleteRecord(", 0) == 0 && firstDeletion == log.size()) firstDeletion = i;
        FUZZ_CHECK(i < firstDeletion || log[i].rfind("HostDeleteRecord(", 0) == 0, "%s after a deletion",
                   log[i].c_str());
    }
    FUZZ_CHECK(sim::W().hostCalls.count("HostCreateRecord") == 0, "removal created a record");

    // Text blocks and layouts stay byte for byte; a page text goes only when
    // its deletion did not fail.
    std::map<uint32_t, std::map<Key, Bytes>> expected = before;
    for (size_t i = 0; i < deleted.size(); ++i) {
        if (c.failures.count({"HostDeleteRecord", static_cast<int>(i + 1)}) == 0) {
            expected[fuzz::tags::PageText].erase(deleted[i]);
        }
    }
    for (uint32_t tag : {fuzz::tags::TextBlock, fuzz::tags::TextLayout, fuzz::tags::PageText}) {
        FUZZ_CHECK(sim::W().records[tag] == expected[tag], "records of tag 0x%08x differ after removal", tag);
    }

    if (c.failures.empty()) {
        const std::vector<Key> want = ExpectedDeletions(c);
        FUZZ_CHECK(deleted == want, "deleted%s\nexpected%s", KeysText(deleted).c_str(),
                   KeysText(want).c_str());
    }
    FUZZ_CHECK(sim::W().violations.empty(), "contract breaches:%s",
               fuzz::Joined(sim::W().violations).c_str());
    FUZZ_CHECK(sim::W().ui.empty(), "removal showed a message");
    fuzz::Note("size %d, pages %d to %d, %zu failing calls: %d removed:%s", c.fontSize, c.fromPage, c.toPage,
               c.failures.size(), removed, KeysText(deleted).c_str());
    return 0;
}
