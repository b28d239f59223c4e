// The deletion order rebuilt from the one-pass scans' lists.
#include "engine/removal_order.h"

#include <algorithm>

bool CollectInDeletionOrder(RemovalFindings* findings, GrowingList<RecordKey>* collected) {
    DividerLayout* layouts = findings->layouts.items;
    DividerLayout* layoutsEnd = layouts + findings->layouts.count;
    std::sort(layouts, layoutsEnd, [](const DividerLayout& a, const DividerLayout& b) {
        return a.blockOrder != b.blockOrder ? a.blockOrder < b.blockOrder : a.layoutOrder < b.layoutOrder;
    });
    PageTextOnRange* texts = findings->pageTexts.items;
    PageTextOnRange* textsEnd = texts + findings->pageTexts.count;
    std::sort(texts, textsEnd, [](const PageTextOnRange& a, const PageTextOnRange& b) {
        return a.textLayout != b.textLayout ? a.textLayout < b.textLayout : a.order < b.order;
    });

    for (const DividerLayout* layout = layouts; layout != layoutsEnd; ++layout) {
        // A layout list cut short may lack layouts of the first block that
        // come before those of any later block.
        if (!findings->layoutsComplete && layout->blockOrder != 0) break;
        PageTextOnRange* text =
            std::lower_bound(texts, textsEnd, layout->number,
                             [](const PageTextOnRange& a, int16_t number) { return a.textLayout < number; });
        for (; text != textsEnd && text->textLayout == layout->number; ++text) {
            if (text->taken) continue;
            if (!Append(collected, text->key)) return false;
            text->taken = true;
        }
        // A page text list cut short may lack page texts of this layout
        // that come before those of the next.
        if (!findings->pageTextsComplete) break;
    }
    return true;
}
