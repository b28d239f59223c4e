// Scores for the benchmarks, put straight into the simulated host's
// document: a laid-out score whose every gap between two systems already
// holds a divider, as placement leaves it, and one other text on each page.
#pragma once

#include <cstdint>

struct GeneratedScore {
    int32_t textBlocks = 0;
    int32_t layouts = 0;
    int32_t pageTexts = 0;
    int32_t dividers = 0;  // size 14, one in each gap
};

// The largest pages * systems whose records the 16-bit key numbers hold.
constexpr int32_t kMostScoreSystems = 32767;

// Fills the document of a fresh world with `pages` pages of `systems`
// systems each: a page record per page and the helper's page model, and on
// each page one text block, layout and page text for a page heading, then
// one for a size-14 divider in each of the systems - 1 gaps. Needs
// pages * systems <= kMostScoreSystems.
GeneratedScore PutScoreWithDividers(int32_t pages, int32_t systems);
