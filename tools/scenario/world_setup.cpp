/*
 * Builds the shared model's starting state from a scenario: the document's page count, unit, part
 * mode, the listed records and the creations to refuse, and the helper's pages, host version and
 * settings. Records are written in the order the scenario lists them. A page text is first created
 * by the model from its page, sub and layout; any of its three optional fields the scenario sets
 * are then patched into the stored record bytes. ChangeScorePages later replaces the pages in both
 * document and helper and leaves the other records alone.
 */
#include "world_setup.h"

#include <cstddef>

#include "engine/divider_records.h"

namespace scenario {

namespace {

// Writes little-endian: -2 becomes 0xFFFE and is stored as FE then FF; at() throws when the offset
// runs past the record.
void WriteInt16(model::Bytes& bytes, size_t offset, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    bytes.at(offset) = static_cast<uint8_t>(bits & 0xFF);
    bytes.at(offset + 1) = static_cast<uint8_t>(bits >> 8);
}

void PutPageText(const PageTextSetup& pageText, model::Document& document) {
    const model::Key key{pageText.page, pageText.sub};
    model::PutPageText(document, key, pageText.textLayout);
    // With none of the three optional fields set, the record stays as the model created it.
    if (!pageText.hOffset && !pageText.vPosition && !pageText.flags) return;
    // value() throws if the record just put cannot be read back under the same tag and key.
    model::Bytes bytes = model::GetRecord(document, kPageTextTag, key).value();
    if (pageText.hOffset) WriteInt16(bytes, offsetof(PageTextRecord, hOffset), *pageText.hOffset);
    if (pageText.vPosition) WriteInt16(bytes, offsetof(PageTextRecord, vPosition), *pageText.vPosition);
    if (pageText.flags) WriteInt16(bytes, offsetof(PageTextRecord, flags), *pageText.flags);
    // The whole patched record is written back in one put.
    model::PutRecord(document, kPageTextTag, key, bytes);
}

}  // namespace

void SetUpDocument(const Scenario& scenario, model::Document& document) {
    model::SetPageCount(document, scenario.score.pages.size());
    if (scenario.score.unit) model::SetUnit(document, *scenario.score.unit);
    if (scenario.score.partMode) model::SetPartMode(document, *scenario.score.partMode);
    for (const RecordSetup& record : scenario.records) {
        switch (record.kind) {
            case RecordSetup::TextBlock:
                model::PutTextBlock(document, record.textBlock.number, record.textBlock.text);
                break;
            case RecordSetup::TextLayout:
                model::PutTextLayout(document, {record.textLayout.number, record.textLayout.sub},
                                     record.textLayout.textBlock);
                break;
            case RecordSetup::PageText: PutPageText(record.pageText, document); break;
        }
    }
    for (const CreateRefusal& refusal : scenario.refuseCreate) {
        // Each tag with its ordinal is one creation the host will refuse.
        document.refuseCreate.insert({refusal.tag, refusal.nth});
    }
}

void SetUpHelper(const Scenario& scenario, model::HelperModel& helper) {
    const HelperSetup& setup = scenario.helper;
    // The helper answers from the same pages whose count the document got, so the two sides agree
    // on the score.
    helper.pages = scenario.score.pages;
    if (scenario.score.hostVersion) helper.hostVersion = *scenario.score.hostVersion;
    // Optional settings override the helper's own values only when the scenario gives them; the
    // missing list and the failure settings are always copied.
    if (setup.present) helper.present = *setup.present;
    if (setup.loadedByHost) helper.loadedByHost = *setup.loadedByHost;
    if (setup.initByFinale) helper.initByFinale = *setup.initByFinale;
    if (setup.version) helper.version = *setup.version;
    if (setup.handshake) helper.handshake = *setup.handshake;
    helper.missing = setup.missing;
    helper.failSystemRangeOnPage = setup.failSystemRangeOnPage;
    helper.failLayoutInfo = setup.failLayoutInfo;
}

void ChangeScorePages(const ScoreSetup& score, model::Document& document, model::HelperModel& helper) {
    // Only the page count and the helper's pages change here; the records the scenario placed stay
    // in the document.
    model::SetPageCount(document, score.pages.size());
    helper.pages = score.pages;
}

}  // namespace scenario
