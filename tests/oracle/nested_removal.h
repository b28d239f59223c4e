// The removal of dividers as it first was: a scan of every layout for each
// matching text block and of every page text for each matching layout. Kept
// as the reference the one-pass removal is checked and measured against.
#pragma once

#include <cstdint>

// Deletes and counts what RemoveDividers deletes and counts, in the same
// order, by the nested scan.
int32_t NestedRemoveDividers(int16_t fromPage, int16_t toPage, int16_t fontSize);
