// The benchmark score, record by record through the document set-up calls:
// the host's own creation path assigns numbers by a scan of the store,
// which would make filling a large score slow for no purpose.
#include "score_generator.h"

#include <string>
#include <vector>

#include "sim/sim.h"

namespace {

const sim::SystemModel kSystem{.spaceAbove = 100, .height = 400, .topLineDrop = 80, .lastLineRise = 120};

const std::string kDividerText = "^font(EngraverFontSet)^size(14)^efx(plain)\xBB";

// A text block, a layout of it and a page text putting the layout on the
// page, all three numbered `number`.
void PutChain(int16_t number, const std::string& text, sim::Key pageText) {
    sim::PutTextBlock(number, text);
    sim::PutTextLayout({number, 0}, number);
    sim::PutPageText(pageText, number);
}

}  // namespace

GeneratedScore PutScoreWithDividers(int32_t pages, int32_t systems) {
    std::vector<sim::PageModel> model(static_cast<size_t>(pages));
    for (sim::PageModel& page : model) page.systems.assign(static_cast<size_t>(systems), kSystem);
    sim::SetScore(model);

    GeneratedScore score;
    int16_t number = 1;
    for (int32_t page = 1; page <= pages; ++page) {
        const auto pageNumber = static_cast<int16_t>(page);
        PutChain(number++, "^font(Times)^size(10)Page " + std::to_string(page), {pageNumber, 0});
        for (int32_t gap = 1; gap < systems; ++gap) {
            PutChain(number++, kDividerText, {pageNumber, static_cast<int16_t>(gap)});
            ++score.dividers;
        }
    }
    score.textBlocks = score.layouts = score.pageTexts = number - 1;
    return score;
}
