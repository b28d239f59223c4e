// The order in which removal deletes the page texts it found: that of a
// scan following each divider's chain from its text block, which the
// one-pass scans rebuild from what they listed.
#pragma once

#include <cstdint>

#include "engine/growing_list.h"
#include "platform/host_services.h"

// A layout of a text block that holds a divider text: its number, the place
// of its block among the matching blocks as the text block scan visited
// them, and its own place in the layout scan.
struct DividerLayout {
    int32_t blockOrder;
    int32_t layoutOrder;
    int16_t number;
};

// A page text on the range: its key, the layout it puts on the page, its
// place in the page text scan, and whether its key was taken already.
struct PageTextOnRange {
    RecordKey key;
    int16_t textLayout;
    bool taken;
    int32_t order;
};

// What the layout and page text scans listed. A scan whose list could not
// grow stopped there; its list is then incomplete.
struct RemovalFindings {
    GrowingList<DividerLayout> layouts;
    bool layoutsComplete = true;
    GrowingList<PageTextOnRange> pageTexts;
    bool pageTextsComplete = true;
};

// Appends to `collected` the keys of the page texts to delete: for each
// matching block in the order visited, its layouts in the order visited,
// and for each layout the page texts naming its number in the order
// visited. A key reached again (through a second layout of the same number)
// is not appended again. From an incomplete list only the keys are taken
// that no item missing from it could come before. Sorts both lists. False
// when `collected` could not grow: it holds the keys that came before.
bool CollectInDeletionOrder(RemovalFindings* findings, GrowingList<RecordKey>* collected);
