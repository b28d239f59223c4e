// The deletion order rebuilt from the lists of the one-pass removal scans,
// with complete lists and with lists that stopped where they could not grow:
// from those only the keys are taken that nothing missing could come before.
#include "engine/removal_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Layout {
    int32_t blockOrder;
    int16_t number;
};

struct PageText {
    RecordKey key;
    int16_t textLayout;
};

std::string KeysText(const GrowingList<RecordKey>& list) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        text += (i == 0 ? "" : " ") + std::to_string(list.items[i].number) + "," +
                std::to_string(list.items[i].sub);
    }
    return text;
}

// Layouts of blocks 0 and 1 (in the order the blocks were visited) and page
// texts, each list in the order its scan visited them.
const std::vector<Layout> kLayouts = {{1, 7}, {0, 3}, {1, 4}, {0, 5}};
const std::vector<PageText> kPageTexts = {
    {{2, 0}, 4}, {{2, 1}, 3}, {{3, 0}, 7}, {{4, 0}, 5}, {{5, 0}, 3}, {{6, 0}, 9},
};

}  // namespace

TEST(RemovalOrderTest, BlocksThenTheirLayoutsThenTheirPageTextsEachInScanOrder) {
    struct Row {
        const char* name;
        std::vector<Layout> layouts;
        bool layoutsComplete;
        std::vector<PageText> pageTexts;
        bool pageTextsComplete;
        std::string collected;
    };
    const Row rows[] = {
        // Block 0: layout 3 ((2,1), (5,0)), then layout 5 ((4,0)); block 1:
        // layout 7 ((3,0)), then layout 4 ((2,0)). Layout 9 is no divider's.
        {"complete lists", kLayouts, true, kPageTexts, true, "2,1 5,0 4,0 3,0 2,0"},
        {"nothing listed", {}, true, {}, true, ""},
        {"layouts without page texts", kLayouts, true, {}, true, ""},
        {"a key reached through a second layout of its number is taken where first reached",
         {{0, 5}, {1, 5}, {0, 6}, {2, 5}},
         true,
         {{{1, 0}, 6}, {{1, 1}, 5}, {{2, 0}, 5}},
         true,
         "1,1 2,0 1,0"},
        {"layout list cut short: the first block's layouts listed, none of a later block's", kLayouts, false,
         kPageTexts, true, "2,1 5,0 4,0"},
        {"layout list cut short before any layout of the first block: nothing",
         {{1, 7}, {1, 4}},
         false,
         kPageTexts,
         true,
         ""},
        {"page text list cut short: the first layout's page texts listed, nothing after", kLayouts, true,
         kPageTexts, false, "2,1 5,0"},
        {"page text list cut short before any page text of the first layout: nothing",
         kLayouts,
         true,
         {{{2, 0}, 4}, {{3, 0}, 7}},
         false,
         ""},
        {"both cut short", kLayouts, false, kPageTexts, false, "2,1 5,0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RemovalFindings findings;
        for (const Layout& layout : row.layouts) {
            ASSERT_TRUE(Append(&findings.layouts,
                               DividerLayout{layout.blockOrder, findings.layouts.count, layout.number}));
        }
        for (const PageText& text : row.pageTexts) {
            ASSERT_TRUE(Append(&findings.pageTexts,
                               PageTextOnRange{text.key, text.textLayout, false, findings.pageTexts.count}));
        }
        findings.layoutsComplete = row.layoutsComplete;
        findings.pageTextsComplete = row.pageTextsComplete;
        GrowingList<RecordKey> collected;

        EXPECT_TRUE(CollectInDeletionOrder(&findings, &collected));

        EXPECT_EQ(KeysText(collected), row.collected);
        Release(&collected);
        Release(&findings.layouts);
        Release(&findings.pageTexts);
    }
}
