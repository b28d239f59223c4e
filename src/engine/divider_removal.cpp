// Finds the dividers of one font size, or of every size, by the text of
// their text blocks, follows each one's chain to its layouts and page texts,
// and deletes the page text records on the range once every scan has ended.
//
// Each record type is scanned once: the text blocks, then the layouts, then
// the page texts, each into a list that grows with the document. The page
// texts to delete are then put in the order of a scan that follows each
// matching block's chain (removal_order.h). Host calls grow with the number
// of records: three per text block, one per layout and per page text, and
// one per deletion.
#include "engine/divider_removal.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/divider_records.h"
#include "engine/growing_list.h"
#include "engine/removal_order.h"
#include "platform/host_services.h"
#include "platform/wrap.h"

namespace {

struct PageRange {
    int16_t fromPage;
    int16_t toPage;
};

// The divider texts a removal looks for: both forms of each of its sizes.
struct DividerTexts {
    char texts[2 * kFontSizeCount][kDividerTextSize] = {};
    int32_t count = 0;
};

void AddBothForms(int16_t fontSize, DividerTexts* texts) {
    FormatDividerText(plainDividerTemplate, fontSize, texts->texts[texts->count++]);
    FormatDividerText(numberedDividerTemplate, fontSize, texts->texts[texts->count++]);
}

// A text block holding a divider text: its number and its place among the
// matching blocks in the order the scan visited them.
struct MatchingBlock {
    int16_t number;
    int32_t order;
};

// The host numbers pages unsigned; the range's bounds are signed.
bool OnRange(int16_t keyPage, PageRange range) {
    const int32_t page = static_cast<uint16_t>(keyPage);
    return range.fromPage <= page && page <= range.toPage;
}

// The text block's size as the host reports it, or -1 when the host cannot
// report it or reports one that a buffer of size + 1 bytes cannot have.
int32_t ReportedSize(RecordKey* blockKey) {
    int32_t size = 0;
    if (Low16(HostLoadRecord(kTextBlockTag, blockKey, nullptr, &size, HostInterfaceVersion)) == 0) return -1;
    if (size < 0 || size == INT32_MAX) return -1;
    return size;
}

// Whether the block's text is one of the divider texts, byte for byte up to
// its terminating zero. The buffer is zero-filled and its text ends at the
// reported size, whatever the host copies into it, so a block without a zero
// of its own ends there. A buffer that cannot be had holds no divider.
bool HoldsDividerText(RecordKey* blockKey, int32_t size, const DividerTexts& texts) {
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (text == nullptr) return false;
    int32_t loadSize = size;
    HostLoadRecord(kTextBlockTag, blockKey, text, &loadSize, HostInterfaceVersion);
    text[size] = '\0';
    bool matches = false;
    for (int32_t i = 0; i < texts.count && !matches; ++i) matches = std::strcmp(text, texts.texts[i]) == 0;
    std::free(text);
    return matches;
}

// The next record after the key into a cleared buffer, so that a record
// shorter than the buffer reads as zeros past its end.
template <typename Record>
bool NextRecord(uint32_t tag, RecordKey* key, Record* record) {
    *record = Record{};
    return Low16(HostNextRecord(tag, key, record, sizeof(Record), HostInterfaceVersion)) != 0;
}

// Lists the text blocks holding a divider text, visiting them from number 0
// on. A block whose size cannot be had ends the scan as the last block does;
// so does a list that cannot grow, and the blocks listed are still followed.
void ScanTextBlocks(const DividerTexts& texts, GrowingList<MatchingBlock>* blocks) {
    RecordKey key = {0, 0};
    while (Low16(HostNextRecord(kTextBlockTag, &key, nullptr, 0, HostInterfaceVersion)) != 0) {
        const int32_t size = ReportedSize(&key);
        if (size < 0) return;
        if (!HoldsDividerText(&key, size, texts)) continue;
        if (!Append(blocks, MatchingBlock{key.number, blocks->count})) return;
    }
}

// Lists the layouts of the matching blocks, visiting every layout from
// {0, 0} on. Sorts the blocks by number to look them up. False when the
// list could not grow: the scan stopped there.
bool ScanLayouts(GrowingList<MatchingBlock>* blocks, GrowingList<DividerLayout>* layouts) {
    MatchingBlock* blocksBegin = blocks->items;
    MatchingBlock* blocksEnd = blocks->items + blocks->count;
    std::sort(blocksBegin, blocksEnd, [](const MatchingBlock& a, const MatchingBlock& b) {
        return a.number != b.number ? a.number < b.number : a.order < b.order;
    });
    RecordKey key = {0, 0};
    TextLayoutRecord layout = {};
    while (NextRecord(kTextLayoutTag, &key, &layout)) {
        const int16_t blockNumber = layout.textBlock;
        const MatchingBlock* block =
            std::lower_bound(blocksBegin, blocksEnd, blockNumber,
                             [](const MatchingBlock& a, int16_t number) { return a.number < number; });
        if (block == blocksEnd || block->number != blockNumber) continue;
        if (!Append(layouts, DividerLayout{block->order, layouts->count, key.number})) return false;
    }
    return true;
}

// Lists the page texts on the range, visiting every page text record from
// page 1 on: the record at {1, 0} is loaded, then the scan steps on from
// there. False when the list could not grow: the scan stopped there.
bool ScanPageTexts(PageRange range, GrowingList<PageTextOnRange>* texts) {
    RecordKey key = {1, 0};
    int32_t size = sizeof(PageTextRecord);
    PageTextRecord text = {};
    bool inHand = Low16(HostLoadRecord(kPageTextTag, &key, &text, &size, HostInterfaceVersion)) != 0 ||
                  NextRecord(kPageTextTag, &key, &text);
    while (inHand) {
        if (OnRange(key.number, range)) {
            if (!Append(texts, PageTextOnRange{key, text.textLayout, false, texts->count})) return false;
        }
        inHand = NextRecord(kPageTextTag, &key, &text);
    }
    return true;
}

int32_t RemoveMatching(PageRange range, const DividerTexts& texts) {
    GrowingList<RecordKey> collected;
    if (!Reserve(&collected, static_cast<size_t>(kRemovalCapacity))) return 0;

    // Without a matching block the layouts are not scanned, and without a
    // layout of one the page texts are not.
    GrowingList<MatchingBlock> blocks;
    RemovalFindings findings;
    ScanTextBlocks(texts, &blocks);
    if (blocks.count > 0) findings.layoutsComplete = ScanLayouts(&blocks, &findings.layouts);
    if (findings.layouts.count > 0) {
        findings.pageTextsComplete = ScanPageTexts(range, &findings.pageTexts);
    }
    // A list that could not grow leaves out what it cannot place for sure:
    // nothing is deleted that was not collected in full.
    CollectInDeletionOrder(&findings, &collected);
    Release(&blocks);
    Release(&findings.layouts);
    Release(&findings.pageTexts);

    // The last key found is deleted first; a failed deletion counts all the same.
    for (int32_t i = collected.count - 1; i >= 0; --i) {
        HostDeleteRecord(kPageTextTag, &collected.items[i], HostInterfaceVersion);
    }
    const int32_t count = collected.count;
    Release(&collected);
    return count;
}

}  // namespace

int32_t RemoveDividers(int16_t fromPage, int16_t toPage, int16_t fontSize) {
    DividerTexts texts;
    AddBothForms(fontSize, &texts);
    return RemoveMatching(PageRange{fromPage, toPage}, texts);
}

int32_t RemoveEveryDivider(int16_t fromPage, int16_t toPage) {
    DividerTexts texts;
    for (int8_t fontSize : kFontSizes) AddBothForms(fontSize, &texts);
    return RemoveMatching(PageRange{fromPage, toPage}, texts);
}
