// Divider placement: the vertical position worked out from the helper's
// geometry, the records of each divider, the page loop, the margin origin,
// the order of the helper and host calls, and every way placement fails.
#include "engine/placement.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/divider_records.h"
#include "helperlib/helper_binding.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "sim_fixture.h"

namespace {

constexpr int16_t kStaffLines = 0;
constexpr int16_t kBoundaries = 1;

// The text block expected at the settings' font size 14, with the font name the templates were
// prepared with in SetUp; it is compared byte for byte, including its last byte.
const char kText14[] = "^font(EngraverFontSet)^size(14)^efx(plain)\xBB";

// The two systems of the worked example. Fields placement must not read
// for a two-system page hold odd values, and the lower system answers 50
// for its own last staff, so asking the wrong system or staff shows.
const sim::SystemModel kUpper{
    .spaceAbove = 100, .height = 400, .topLineDrop = 5555, .lastLineRise = 120, .lastStaff = 3};
// Worked example with staff lines: the upper system's last line lies at -(100 + 400) + 120 - 96 =
// -476, where -96 is the upper staff's span. The lower top line lies at -(500 + 200 + 80) = -780.
// Half the distance from the first to the second, -304 / 2 = -152, gives -628. With boundaries,
// the bottom of the upper system, -500, plus half of -200 gives -600.
const sim::SystemModel kLower{.spaceAbove = 200,
                              .height = 3333,
                              .topLineDrop = 80,
                              .lastLineRise = 4444,
                              .lastStaff = 5,
                              .staffPercent = 50};
// A middle and a third system under kUpper on a three-system page.
const sim::SystemModel kMiddle{
    .spaceAbove = 200, .height = 300, .topLineDrop = 80, .lastLineRise = 100, .lastStaff = 4};
// As the last system on its page, its lastLineRise is never part of a gap, and the odd value makes
// any read of it show in the positions.
const sim::SystemModel kThird{.spaceAbove = 150, .height = 300, .topLineDrop = 60, .lastLineRise = 7777};

// Takes the system by value, so the shared constants stay untouched and each row gets its own
// edited copy.
sim::SystemModel With(sim::SystemModel system, const std::function<void(sim::SystemModel&)>& change) {
    change(system);
    return system;
}

// Both fields must be set: a resizePercent without isResized leaves the position as if unresized,
// as one row of the geometry table shows.
sim::SystemModel Resized(sim::SystemModel system, int16_t percent) {
    system.isResized = 1;
    system.resizePercent = percent;
    return system;
}

// The staff percentage scales the upper staff's span: 75 gives -72 and 33 gives -31, truncated
// toward zero.
sim::SystemModel StaffAt(sim::SystemModel system, int16_t percent) {
    system.staffPercent = percent;
    return system;
}

// One page text record of the document, as the host keeps it.
struct Divider {
    sim::Key key;
    sim::Bytes bytes;
    // The leading bytes of the record, seen as a PageTextRecord, so tests can read positions,
    // offsets and flags by field.
    PageTextRecord text;
};

// Collects the page texts in the store's iteration order, which the tests expect to run by page
// and then by sub.
std::vector<Divider> Dividers() {
    std::vector<Divider> dividers;
    for (const auto& [key, bytes] : sim::W().records[tags::PageText]) {
        Divider divider{key, bytes, {}};
        // Copies at most the struct's size; a shorter record leaves the remaining fields
        // value-initialised rather than reading past the bytes.
        std::memcpy(&divider.text, bytes.data(), std::min(bytes.size(), sizeof divider.text));
        dividers.push_back(divider);
    }
    return dividers;
}

std::vector<int16_t> VPositions(const std::vector<Divider>& dividers) {
    std::vector<int16_t> positions;
    for (const Divider& divider : dividers) positions.push_back(divider.text.vPosition);
    return positions;
}

// Returns a pointer into the record store, or nullptr when no record of the tag carries the
// number. The pointer is valid only until the store changes.
const sim::Bytes* RecordNumbered(uint32_t tag, int16_t number) {
    const sim::Bytes* found = nullptr;
    for (const auto& [key, bytes] : sim::W().records[tag]) {
        if (key.number != number) continue;
        // A number used twice under one tag fails the test, but the last match is still returned
        // so the caller can go on checking.
        EXPECT_EQ(found, nullptr) << "two records of tag " << tag << " numbered " << number;
        found = &bytes;
    }
    return found;
}

// The page text names a layout that lays out a block with the divider text.
void ExpectWellFormed(const Divider& divider, const std::string& text = kText14) {
    // Names the page text's key in every failure below, since one test checks many dividers.
    SCOPED_TRACE("page text (" + std::to_string(divider.key.number) + ", " + std::to_string(divider.key.sub) +
                 ")");
    // A page text record is 24 bytes; anything else stops the checks for this divider.
    ASSERT_EQ(divider.bytes.size(), 24u);
    // The divider covers its own page only, with start and end both equal to the page the host
    // keyed it under.
    EXPECT_EQ(FieldValue(divider.text.startPage), divider.key.number);
    EXPECT_EQ(FieldValue(divider.text.endPage), divider.key.number);
    // Hex gives two characters per byte, so the substring from character 24 holds bytes 12 to 23.
    EXPECT_EQ(Hex(divider.bytes).substr(24), std::string(24, '0')) << "bytes 12 to 23 are zero";

    // The page text names its layout by number, and exactly one layout must carry it.
    const sim::Bytes* layout = RecordNumbered(tags::TextLayout, divider.text.textLayout);
    ASSERT_NE(layout, nullptr) << "no layout " << divider.text.textLayout;
    ASSERT_EQ(layout->size(), 48u);
    // The layout's first two bytes name its text block; the following 46 bytes must match the
    // fixed pattern.
    const int16_t blockNumber = Int16At(*layout, 0);
    EXPECT_EQ(Hex(*layout).substr(4), Squeezed("000000000000 6400 00000000 081a") + std::string(64, '0'));

    const sim::Bytes* block = RecordNumbered(tags::TextBlock, blockNumber);
    ASSERT_NE(block, nullptr) << "no text block " << blockNumber;
    // The block holds the text followed by one zero byte.
    EXPECT_EQ(Hex(*block), Hex(BytesOf(text)) + "00");
}

// Every divider has a layout and a block of its own, and nothing else exists.
void ExpectOwnRecords(const std::vector<Divider>& dividers) {
    // Distinct layout numbers across dividers prove that no two page texts point at the same
    // layout.
    std::set<int16_t> layouts;
    for (const Divider& divider : dividers) layouts.insert(divider.text.textLayout);
    EXPECT_EQ(layouts.size(), dividers.size()) << "a layout is shared";
    // The total counts also rule out orphaned layouts or blocks left beside the dividers.
    EXPECT_EQ(sim::W().records[tags::TextLayout].size(), dividers.size());
    EXPECT_EQ(sim::W().records[tags::TextBlock].size(), dividers.size());
    std::set<int16_t> blocks;
    // Each layout must name a different block, or two dividers would share one text.
    for (const auto& [key, bytes] : sim::W().records[tags::TextLayout]) blocks.insert(Int16At(bytes, 0));
    EXPECT_EQ(blocks.size(), dividers.size()) << "a text block is shared";
}

// Every page gets the same systems, so each page has the same gaps and the same positions.
std::vector<sim::PageModel> Pages(size_t count, const std::vector<sim::SystemModel>& systems) {
    return std::vector<sim::PageModel>(count, sim::PageModel{systems});
}

// Drops what SetUp's handshake and template preparation logged, so call-order assertions see
// placement calls only.
void ForgetObservations() {
    sim::World& w = sim::W();
    w.callLog.clear();
    w.hostCalls.clear();
    w.helperCalls.clear();
    w.win32Calls.clear();
    w.helper.lookedUp.clear();
    w.helper.handshakeArgs.clear();
}

void SetRange(int16_t firstPage, int16_t lastPage) {
    dividerSettings.firstPage = firstPage;
    dividerSettings.lastPage = lastPage;
}

// Pages 3 and 4 of four pages of one gap each, placed with the margin
// origin, H and choices given; the dividers left in the document.
std::vector<Divider> PlacePagesThreeAndFour(int16_t marginOrigin, int16_t hAdjust, uint32_t choices) {
    // Four pages of kUpper over kLower, so pages 3 and 4 each have one gap at -628; only the
    // horizontal fields differ between rows.
    sim::Reset();
    sim::SetScore(Pages(4, {kUpper, kLower}));
    SetRange(3, 4);
    dividerSettings.marginOrigin = marginOrigin;
    dividerSettings.hAdjust = hAdjust;
    dividerChoices.flags = choices;
    // PlaceDividers returns 1 when the whole range was placed, and 0 when placement stopped.
    EXPECT_EQ(PlaceDividers(sim::W().ownerWindow), 1);
    return Dividers();
}

}  // namespace

// The helper is bound and the templates made, as an invocation has done
// before it places; the settings are as the options dialog stored them.
class PlacementTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        // Placement needs a bound helper; if the handshake fails, nothing below is meaningful.
        ASSERT_TRUE(HelperHandShake(2, 10));
        PrepareDividerTemplates("EngraverFontSet");
        ForgetObservations();
        // By default only page 1 is placed, with no adjustments, staff-line midpoints and no extra
        // choices.
        SetRange(1, 1);
        dividerSettings.hAdjust = 0;
        dividerSettings.vAdjust = 0;
        dividerSettings.fontSize = 14;
        dividerSettings.vMethod = kStaffLines;
        dividerSettings.marginOrigin = 0;
        dividerChoices.flags = 0;
    }
    HWND owner() const { return sim::W().ownerWindow; }
};

TEST_F(PlacementTest, VerticalPositionOfEachGeometry) {
    // Each row is one page placed under one helper host version, vertical method and vertical
    // adjustment, with the positions of its dividers in page order.
    struct Row {
        const char* name;
        std::vector<sim::SystemModel> systems;  // one page
        int32_t hostVersion;
        int16_t vMethod;
        int16_t vAdjust;
        std::vector<int16_t> vPositions;
    };
    // Traces against the -628 example: resizing the upper system by 75 scales its rise and staff
    // span together, (120 - 96) * 75 / 100 = 18, giving a last line of -482, a half-distance of
    // -298 / 2 = -149, and -631. At 70 the product truncates to 16, giving -632. The lower resize
    // scales its top drop, 80 * 75 / 100 = 60, giving -618, but only while the host version
    // compares signed at or below 2000; at 2001 and at 65536 the drop stays unscaled.
    const Row rows[] = {
        {"staff lines", {kUpper, kLower}, 2000, kStaffLines, 0, {-628}},
        {"boundaries", {kUpper, kLower}, 2000, kBoundaries, 0, {-600}},
        {"topLineDrop 81: -305 / 2 truncates to -152",
         {kUpper, With(kLower, [](auto& s) { s.topLineDrop = 81; })},
         2000,
         kStaffLines,
         0,
         {-628}},
        {"boundaries, spaceAbove 201: halfGap truncates to -100",
         {kUpper, With(kLower, [](auto& s) { s.spaceAbove = 201; })},
         2000,
         kBoundaries,
         0,
         {-600}},
        {"upper resized 75, host 2000", {Resized(kUpper, 75), kLower}, 2000, kStaffLines, 0, {-631}},
        {"upper resized 75, host 2001", {Resized(kUpper, 75), kLower}, 2001, kStaffLines, 0, {-631}},
        {"upper resized 70: the scaled rise truncates toward zero",
         {Resized(kUpper, 70), kLower},
         2000,
         kStaffLines,
         0,
         {-632}},
        {"upper resized 75 with its staff at 75",
         {StaffAt(Resized(kUpper, 75), 75), kLower},
         2000,
         kStaffLines,
         0,
         {-622}},
        {"lower resized 75, host 2000", {kUpper, Resized(kLower, 75)}, 2000, kStaffLines, 0, {-618}},
        {"lower resized 75, host 1999", {kUpper, Resized(kLower, 75)}, 1999, kStaffLines, 0, {-618}},
        {"lower resized 75, host 2001", {kUpper, Resized(kLower, 75)}, 2001, kStaffLines, 0, {-628}},
        {"lower resized 75, host 65536 (low 16 bits 0)",
         {kUpper, Resized(kLower, 75)},
         0x10000,
         kStaffLines,
         0,
         {-628}},
        {"lower resized 75, host -1 (signed comparison)",
         {kUpper, Resized(kLower, 75)},
         -1,
         kStaffLines,
         0,
         {-618}},
        {"lower resized 75, topLineDrop 79: the scaled drop truncates toward zero",
         {kUpper, Resized(With(kLower, [](auto& s) { s.topLineDrop = 79; }), 75)},
         2000,
         kStaffLines,
         0,
         {-617}},
        {"resize percentages without isResized are ignored",
         {With(kUpper, [](auto& s) { s.resizePercent = 50; }),
          With(kLower, [](auto& s) { s.resizePercent = 50; })},
         2000,
         kStaffLines,
         0,
         {-628}},
        {"staff at 75: staffSpan -72", {StaffAt(kUpper, 75), kLower}, 2000, kStaffLines, 0, {-616}},
        {"staff at 33: staffSpan -31", {StaffAt(kUpper, 33), kLower}, 2000, kStaffLines, 0, {-595}},
        {"staff at -50: staffSpan 48", {StaffAt(kUpper, -50), kLower}, 2000, kStaffLines, 0, {-556}},
        {"staff at 341, the largest exact percentage",
         {StaffAt(kUpper, 341), kLower},
         2000,
         kStaffLines,
         0,
         {-743}},
        {"boundaries do not depend on the staff",
         {StaffAt(kUpper, 33), kLower},
         2000,
         kBoundaries,
         0,
         {-600}},
        {"vAdjust 10 added after the midpoint", {kUpper, kLower}, 2000, kStaffLines, 10, {-618}},
        {"vAdjust 10, boundaries", {kUpper, kLower}, 2000, kBoundaries, 10, {-590}},
        {"vAdjust -1000", {kUpper, kLower}, 2000, kStaffLines, -1000, {-1628}},
        {"three systems", {kUpper, kMiddle, kThird}, 2000, kStaffLines, 0, {-628, -1103}},
        {"three systems, boundaries", {kUpper, kMiddle, kThird}, 2000, kBoundaries, 0, {-600, -1075}},
        {"boundaries, lower spaceAbove 65736: only its low 16 bits are halved",
         {kUpper, With(kLower, [](auto& s) { s.spaceAbove = 65736; })},
         2000,
         kBoundaries,
         0,
         {-600}},
        {"boundaries, lower spaceAbove 32768 halves as -32768",
         {kUpper, With(kLower, [](auto& s) { s.spaceAbove = 32768; })},
         2000,
         kBoundaries,
         0,
         {-16884}},
        {"boundaries, upper height 70000: the low 16 bits are stored",
         {With(kUpper, [](auto& s) { s.height = 70000; }), kLower},
         2000,
         kBoundaries,
         0,
         {-4664}},
        {"staff lines, upper height 70000: the low 16 bits are stored",
         {With(kUpper, [](auto& s) { s.height = 70000; }), kLower},
         2000,
         kStaffLines,
         0,
         {-4692}},
        {"upper resized 32767 over a rise of -100000: the 32-bit product wraps",
         {Resized(With(kUpper, [](auto& s) { s.lastLineRise = -100000; }), 32767), kLower},
         2000,
         kStaffLines,
         0,
         {28696}},
    };
    // Each row starts from a fresh world, so records and logs from earlier rows never add up.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        sim::SetScore({sim::PageModel{row.systems}});
        // In these rows the host version changes the result only for a resized lower system.
        sim::W().helper.hostVersion = row.hostVersion;
        dividerSettings.vMethod = row.vMethod;
        // The adjustment is added after the midpoint: -628 + 10 = -618 and -600 + 10 = -590.
        dividerSettings.vAdjust = row.vAdjust;

        EXPECT_EQ(PlaceDividers(owner()), 1);

        const std::vector<Divider> dividers = Dividers();
        // Three systems give two dividers. The second gap starts at the middle system's bottom,
        // -1000: its last line at -1000 + 100 - 96 = -996 and kThird's top line at -1210 give -996
        // - 107 = -1103.
        EXPECT_EQ(VPositions(dividers), row.vPositions);
        for (const Divider& divider : dividers) {
            ExpectWellFormed(divider);
            EXPECT_EQ(divider.key.number, 1);
            // With margin origin 0, nothing is measured from the right margin, so the offset and
            // flags stay 0.
            EXPECT_EQ(FieldValue(divider.text.hOffset), 0);
            EXPECT_EQ(FieldValue(divider.text.flags), 0);
        }
        ExpectOwnRecords(dividers);
        // No row may raise a message box, not even the rows whose fields wrap in 16 or 32 bits.
        EXPECT_TRUE(sim::W().ui.empty());
        ExpectNoViolations();
    }
}

TEST_F(PlacementTest, PagesWithoutAGapGetNothingAndNoLayoutQuery) {
    // Page 1 has no systems and page 2 has one, so neither page has a gap.
    sim::SetScore({sim::PageModel{}, sim::PageModel{{kUpper}}});
    SetRange(1, 2);
    EXPECT_EQ(PlaceDividers(owner()), 1);

    EXPECT_TRUE(sim::W().records[tags::PageText].empty());
    EXPECT_TRUE(sim::W().records[tags::TextBlock].empty());
    EXPECT_TRUE(sim::W().records[tags::TextLayout].empty());
    // Only the per-page range queries happen; a page with no gap triggers no layout query and no
    // record creation.
    EXPECT_EQ(sim::W().callLog,
              (std::vector<std::string>{"pFTX_SystemRangeOnPage(1)", "pFTX_SystemRangeOnPage(2)"}));
}

TEST_F(PlacementTest, EveryGapOfEveryPageInSystemOrder) {
    // Identical systems put each gap 500 units below the one before: -476 and -680 give -578, then
    // -1078 and -1578.
    const sim::SystemModel same{.spaceAbove = 100, .height = 400, .topLineDrop = 80, .lastLineRise = 120};
    sim::SetScore({sim::PageModel{}, sim::PageModel{{same, same, same, same}}, sim::PageModel{{kUpper}},
                   sim::PageModel{{same, same}}});
    SetRange(1, 4);
    EXPECT_EQ(PlaceDividers(owner()), 1);

    const std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 4u);
    // Three gaps down page 2; page 4 starts again from the top.
    EXPECT_EQ(VPositions(dividers), (std::vector<int16_t>{-578, -1078, -1578, -578}));
    const std::vector<sim::Key> keys = {dividers[0].key, dividers[1].key, dividers[2].key, dividers[3].key};
    // The host numbers the subs 0, 1, 2 under page 2, and starts again at 0 under page 4.
    EXPECT_EQ(keys, (std::vector<sim::Key>{{2, 0}, {2, 1}, {2, 2}, {4, 0}}));
    for (const Divider& divider : dividers) ExpectWellFormed(divider);
    ExpectOwnRecords(dividers);
    // Two layout queries per gap, one for each system, across four gaps.
    EXPECT_EQ(Count(sim::W().helperCalls, "pFTX_GetLayoutInfo"), 8);
}

// Every key a divider's records are created with leaves to the host what it
// must assign: the text block's number, both halves of the layout's key
// (another layout may already use sub 0 under the number the host picks),
// and the page text's sub under its page. A key the module filled in itself
// would give the same records in an empty document, so the keys are read as
// the host received them.
TEST_F(PlacementTest, TheHostAssignsEveryKeyTheRecordsAreCreatedWith) {
    const sim::SystemModel same{.spaceAbove = 100, .height = 400, .topLineDrop = 80, .lastLineRise = 120};
    sim::SetScore({sim::PageModel{{same, same}}, sim::PageModel{{same, same, same}}});
    SetRange(1, 2);
    EXPECT_EQ(PlaceDividers(owner()), 1);

    using Creation = std::pair<uint32_t, sim::Key>;
    std::vector<Creation> given;
    for (const Creation& creation : sim::W().creationKeys) {
        // A text block is keyed by its number alone: what its sub holds is not the host's to read.
        given.push_back(creation.first == tags::TextBlock
                            ? Creation{creation.first, {creation.second.number, 0}}
                            : creation);
    }
    std::vector<Creation> expected;
    // One gap on page 1 and two on page 2. Each divider is created as block, then layout, then
    // page text, with -1 marking every part the host must choose.
    for (int16_t page : {1, 2, 2}) {
        expected.push_back({tags::TextBlock, {-1, 0}});
        expected.push_back({tags::TextLayout, {-1, -1}});
        expected.push_back({tags::PageText, {page, -1}});
    }
    EXPECT_EQ(given, expected);
}

TEST_F(PlacementTest, EmptyRangeDoesNothing) {
    sim::SetScore(Pages(3, {kUpper, kLower}));
    // The first page above the last is an empty range.
    SetRange(3, 2);
    EXPECT_EQ(PlaceDividers(owner()), 1);
    // Not even a range query is made, so no helper call reaches the log.
    EXPECT_TRUE(sim::W().callLog.empty()) << Joined(sim::W().callLog);
    EXPECT_TRUE(sim::W().records[tags::PageText].empty());
    EXPECT_TRUE(sim::W().ui.empty());
}

TEST_F(PlacementTest, MarginOrigin) {
    struct Row {
        const char* name;
        int16_t marginOrigin;
        int16_t hAdjust;
        int16_t flags3, hOffset3;  // page 3
        int16_t flags4, hOffset4;  // page 4
    };
    // Origin 1 applies to every page, 2 to odd pages only (page 3 here), and 3 to even pages only.
    // Any other value behaves like 0. Where the origin applies, flags become 0x14 and H is
    // negated; negating -32768 in 16 bits gives -32768 again.
    const Row rows[] = {
        {"never", 0, 30, 0, 30, 0, 30},
        {"always", 1, 30, 0x14, -30, 0x14, -30},
        {"odd pages", 2, 30, 0x14, -30, 0, 30},
        {"even pages", 3, 30, 0, 30, 0x14, -30},
        {"4 counts as never", 4, 30, 0, 30, 0, 30},
        {"-1 counts as never", -1, 30, 0, 30, 0, 30},
        {"always, H -1000", 1, -1000, 0x14, 1000, 0x14, 1000},
        {"always, H -32768 keeps its low 16 bits", 1, -32768, 0x14, -32768, 0x14, -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Divider> dividers = PlacePagesThreeAndFour(row.marginOrigin, row.hAdjust, 0);
        ASSERT_EQ(dividers.size(), 2u);
        EXPECT_EQ(dividers[0].key, (sim::Key{3, 0}));
        EXPECT_EQ(FieldValue(dividers[0].text.flags), row.flags3);
        EXPECT_EQ(FieldValue(dividers[0].text.hOffset), row.hOffset3);
        EXPECT_EQ(dividers[1].key, (sim::Key{4, 0}));
        EXPECT_EQ(FieldValue(dividers[1].text.flags), row.flags4);
        EXPECT_EQ(FieldValue(dividers[1].text.hOffset), row.hOffset4);
        for (const Divider& divider : dividers) {
            ExpectWellFormed(divider);
            EXPECT_EQ(FieldValue(divider.text.vPosition), -628)
                << "the origin moves the divider sideways only";
        }
        ExpectNoViolations();
    }
}

TEST_F(PlacementTest, CallsOfEachGapInOrder) {
    const std::vector<std::string> dividerCreation = {
        "HostCreateRecord(0x7478626c)", "HostCreateRecord(0x534f5458)", "HostCreateRecord(0x4f027054)"};
    // In each gap the lower system, upper + 1, is asked for first, then the upper one. The staff
    // query takes the upper system and its lastStaff. The version query comes only when the lower
    // system is resized, before the three creations.
    auto gap = [&](int upper, int upperLastStaff, bool versionAsked) {
        std::vector<std::string> calls = {
            "pFTX_GetLayoutInfo(" + std::to_string(upper + 1) + ")",
            "pFTX_GetLayoutInfo(" + std::to_string(upper) + ")",
            "pFTX_GetStaffEnduction(" + std::to_string(upper) + "," + std::to_string(upperLastStaff) + ")",
        };
        if (versionAsked) calls.push_back("pFTX_FinaleVersion()");
        calls.insert(calls.end(), dividerCreation.begin(), dividerCreation.end());
        return calls;
    };
    // A page starts with its range query, followed by its gaps in system order.
    auto page = [](int number, std::vector<std::vector<std::string>> gaps) {
        std::vector<std::string> calls = {"pFTX_SystemRangeOnPage(" + std::to_string(number) + ")"};
        for (const auto& g : gaps) calls.insert(calls.end(), g.begin(), g.end());
        return calls;
    };
    struct Row {
        const char* name;
        std::vector<sim::SystemModel> systems;
        int16_t vMethod;
        std::vector<std::string> calls;
    };
    // The rows show that a resized upper system needs no version, and that boundaries make the
    // same queries even though their position ignores the staff.
    const Row rows[] = {
        {"nothing resized", {kUpper, kLower}, kStaffLines, page(1, {gap(1, 3, false)})},
        {"upper resized: no version asked",
         {Resized(kUpper, 75), kLower},
         kStaffLines,
         page(1, {gap(1, 3, false)})},
        {"every lower system resized: the version is asked at each gap",
         {kUpper, Resized(kMiddle, 75), Resized(kThird, 75)},
         kStaffLines,
         page(1, {gap(1, 3, true), gap(2, 4, true)})},
        {"boundaries ask the same",
         {kUpper, Resized(kMiddle, 75), Resized(kThird, 75)},
         kBoundaries,
         page(1, {gap(1, 3, true), gap(2, 4, true)})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        sim::SetScore({sim::PageModel{row.systems}});
        dividerSettings.vMethod = row.vMethod;
        EXPECT_EQ(PlaceDividers(owner()), 1);
        EXPECT_EQ(sim::W().callLog, row.calls);
        ExpectNoViolations();
    }
}

TEST_F(PlacementTest, RangeEndingAtTheLargestPageNumberEnds) {
    // Were the page counter to wrap, page -32768 would be asked next and
    // fail with a message.
    std::vector<sim::PageModel> pages(32767);
    // The vector's index 32766 is page 32767; the empty pages before it are never asked.
    pages[32766].systems = {kUpper, kLower};
    sim::SetScore(pages);
    SetRange(32766, 32767);

    EXPECT_EQ(PlaceDividers(owner()), 1);

    // Exactly the two range queries for 32766 and 32767; the loop ends after the largest page
    // number.
    EXPECT_EQ(Count(sim::W().helperCalls, "pFTX_SystemRangeOnPage"), 2);
    EXPECT_TRUE(sim::W().ui.empty());
    const std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 1u);
    EXPECT_EQ(dividers[0].key, (sim::Key{32767, 0}));
    EXPECT_EQ(FieldValue(dividers[0].text.vPosition), -628);
    ExpectWellFormed(dividers[0]);
}

TEST_F(PlacementTest, FailureOnPageThreeKeepsTheDividersOfPagesOneAndTwo) {
    sim::SetScore(Pages(4, {kUpper, kLower}));
    // Systems are numbered through the whole score, two per page, so page 3 holds systems 5 and 6.
    // Failing 6 stops at the first query of page 3's gap.
    sim::W().helper.failLayoutInfo = {6};  // the lower system of page 3
    SetRange(1, 4);

    // A failed layout query ends placement with 0 and no message, as the empty UI check below
    // confirms.
    EXPECT_EQ(PlaceDividers(owner()), 0);

    const std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 2u);
    EXPECT_EQ(dividers[0].key, (sim::Key{1, 0}));
    EXPECT_EQ(dividers[1].key, (sim::Key{2, 0}));
    for (const Divider& divider : dividers) ExpectWellFormed(divider);
    ExpectOwnRecords(dividers);
    // The range queries for pages 1, 2 and 3 happen; page 4's never does.
    EXPECT_EQ(Count(sim::W().helperCalls, "pFTX_SystemRangeOnPage"), 3) << "page 4 is not reached";
    EXPECT_TRUE(sim::W().ui.empty());
}

TEST_F(PlacementTest, SystemRangeFailureShowsItsMessage) {
    sim::SetScore(Pages(3, {kUpper, kLower}));
    sim::W().helper.failSystemRangeOnPage = {2};
    SetRange(1, 3);
    // A named window proves that the message box is owned by the window passed to PlaceDividers.
    const HWND placementOwner = sim::MakeWindow("placementOwner");

    EXPECT_EQ(PlaceDividers(placementOwner), 0);

    const std::vector<sim::UiEvent> boxes = MessageBoxes();
    ASSERT_EQ(sim::W().ui.size(), 1u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(sim::WindowName(boxes[0].owner), "placementOwner");
    EXPECT_EQ(boxes[0].text, "Staff system is not updated correctly.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, static_cast<uint32_t>(MB_ICONERROR));

    const std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 1u);
    EXPECT_EQ(dividers[0].key, (sim::Key{1, 0}));
    // Nothing follows the failed range query; page 3 is never asked.
    EXPECT_EQ(sim::W().callLog.back(), "pFTX_SystemRangeOnPage(2)");
}

TEST_F(PlacementTest, OtherFailuresEndSilently) {
    struct Row {
        const char* name;
        std::function<void(sim::World&)> arrange;
        size_t blocks, layouts, pageTexts;  // left in the document
        std::string lastCall;
    };
    // Systems 1 and 2 on page 1, 3 and 4 on page 2; each fails in page 2's gap.
    const Row rows[] = {
        {"lower layout query fails", [](sim::World& w) { w.helper.failLayoutInfo = {4}; }, 1, 1, 1,
         "pFTX_GetLayoutInfo(4)"},
        {"upper layout query fails", [](sim::World& w) { w.helper.failLayoutInfo = {3}; }, 1, 1, 1,
         "pFTX_GetLayoutInfo(3)"},
        {"text block refused",
         [](sim::World& w) {
             // Page 2's gap makes the second text block. Refusing it leaves page 1's divider as
             // the only records.
             w.refuseCreate = {{tags::TextBlock, 2}};
         },
         1, 1, 1, "HostCreateRecord(0x7478626c)"},
        {"text layout refused: its block stays",
         [](sim::World& w) {
             // Page 2's block was made before its layout was refused, so two blocks remain.
             w.refuseCreate = {{tags::TextLayout, 2}};
         },
         2, 1, 1, "HostCreateRecord(0x534f5458)"},
        {"page text refused: its block and layout stay",
         [](sim::World& w) {
             // Both page 2's block and layout remain, but no page text references them.
             w.refuseCreate = {{tags::PageText, 2}};
         },
         2, 2, 1, "HostCreateRecord(0x4f027054)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        sim::SetScore(Pages(3, {kUpper, kLower}));
        SetRange(1, 3);
        // The failure is arranged after Reset, which would otherwise clear it.
        row.arrange(sim::W());

        EXPECT_EQ(PlaceDividers(owner()), 0);

        EXPECT_TRUE(sim::W().ui.empty());
        EXPECT_EQ(sim::W().records[tags::TextBlock].size(), row.blocks);
        EXPECT_EQ(sim::W().records[tags::TextLayout].size(), row.layouts);
        EXPECT_EQ(sim::W().records[tags::PageText].size(), row.pageTexts);
        ASSERT_FALSE(sim::W().callLog.empty());
        // The refused or failed call is the last one logged: placement makes no further helper or
        // host call.
        EXPECT_EQ(sim::W().callLog.back(), row.lastCall) << "nothing is done after the failure";
        const std::vector<Divider> dividers = Dividers();
        ASSERT_FALSE(dividers.empty());
        // Page 1's divider, placed before the failure, survives whole.
        EXPECT_EQ(dividers[0].key, (sim::Key{1, 0}));
        ExpectWellFormed(dividers[0]);
        ExpectNoViolations();
    }
}

TEST_F(PlacementTest, DividersOnThePageAreNeitherReadNorMoved) {
    sim::SetScore({sim::PageModel{{kUpper, kLower}}});
    // A page text already on page 1, unlike any the placement makes; it brings no layout or block,
    // as ExpectOwnRecords below shows.
    sim::PutPageText({1, 0}, 99);
    // A copy of its bytes, so any change to the stored record shows in the comparison.
    const sim::Bytes handMade = sim::W().records[tags::PageText][{1, 0}];

    EXPECT_EQ(PlaceDividers(owner()), 1);
    // A second run on the same page adds a second divider instead of replacing or skipping the
    // first.
    EXPECT_EQ(PlaceDividers(owner()), 1);

    std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 3u);
    // Key {1, 0} sorts first, and its bytes are still exactly those the test wrote.
    EXPECT_EQ(Hex(dividers[0].bytes), Hex(handMade));
    dividers.erase(dividers.begin());
    EXPECT_EQ(dividers[0].key, (sim::Key{1, 1}));
    EXPECT_EQ(dividers[1].key, (sim::Key{1, 2}));
    // The two placed dividers take subs 1 and 2 under page 1, both at the -628 midpoint.
    EXPECT_EQ(VPositions(dividers), (std::vector<int16_t>{-628, -628}));
    for (const Divider& divider : dividers) ExpectWellFormed(divider);
    ExpectOwnRecords(dividers);
}

TEST_F(PlacementTest, DividerTextIsInTheSettingsFontSize) {
    sim::SetScore({sim::PageModel{{kUpper, kLower}}});
    // The font size goes straight into the text block's size field.
    dividerSettings.fontSize = 8;
    EXPECT_EQ(PlaceDividers(owner()), 1);
    const std::vector<Divider> dividers = Dividers();
    ASSERT_EQ(dividers.size(), 1u);
    ExpectWellFormed(dividers[0], "^font(EngraverFontSet)^size(8)^efx(plain)\xBB");
}

// A page of four systems has three gaps; the host refuses the text block,
// the layout or the page text of one of them. Placement stops there with
// 0 and no message: the dividers of the gaps before stay whole, and of the
// refused one what was made before the refusal stays, unreferenced.
TEST_F(PlacementTest, RefusedCreationAtEachGapKeepsWhatCameBefore) {
    struct Creation {
        const char* name;
        uint32_t tag;
        const char* call;
        int order;                           // 1, 2, 3: its place among the gap's creations
        size_t orphanBlocks, orphanLayouts;  // left by the refused gap
    };
    // Refusing the nth creation of a tag hits gap n, since each gap creates one record of each
    // tag. The orphans are the parts the refused gap made before the refusal.
    const Creation creations[] = {
        {"text block", tags::TextBlock, "HostCreateRecord(0x7478626c)", 1, 0, 0},
        {"text layout", tags::TextLayout, "HostCreateRecord(0x534f5458)", 2, 1, 0},
        {"page text", tags::PageText, "HostCreateRecord(0x4f027054)", 3, 1, 1},
    };
    for (const Creation& creation : creations) {
        for (int gap = 1; gap <= 3; ++gap) {
            SCOPED_TRACE(std::string(creation.name) + " of gap " + std::to_string(gap));
            sim::Reset();
            // Three gaps at -628, -1103 and a third between the two kThird systems.
            sim::SetScore({sim::PageModel{{kUpper, kMiddle, kThird, kThird}}});
            sim::W().refuseCreate = {{creation.tag, gap}};

            EXPECT_EQ(PlaceDividers(owner()), 0);

            // Gaps before the refused one are complete dividers.
            const size_t whole = static_cast<size_t>(gap - 1);
            const std::vector<Divider> dividers = Dividers();
            ASSERT_EQ(dividers.size(), whole);
            for (const Divider& divider : dividers) ExpectWellFormed(divider);
            EXPECT_EQ(sim::W().records[tags::TextBlock].size(), whole + creation.orphanBlocks);
            EXPECT_EQ(sim::W().records[tags::TextLayout].size(), whole + creation.orphanLayouts);
            // Three creations per whole gap, plus the refused one's position in its own gap.
            EXPECT_EQ(Count(sim::W().hostCalls, "HostCreateRecord"), 3 * (gap - 1) + creation.order);
            ASSERT_FALSE(sim::W().callLog.empty());
            EXPECT_EQ(sim::W().callLog.back(), creation.call) << "nothing is done after the refusal";
            EXPECT_TRUE(sim::W().ui.empty());
            ExpectNoViolations();
        }
    }
}

// Page ranges at the ends of the 16-bit page numbers. The loop ends after
// page 32767 without wrapping; a first page above the last does nothing;
// a page the helper cannot answer for (the score's pages run from 1) stops
// placement with its message.
TEST_F(PlacementTest, PageRangesAtTheSixteenBitLimits) {
    struct Row {
        const char* name;
        int16_t firstPage, lastPage;
        int32_t result;
        bool message;
        std::vector<sim::Key> pageTexts;
        int rangeQueries;
    };
    // Page -32768 is outside the score's pages, so the helper fails on it and placement stops with
    // the message before reaching any page after it.
    const Row rows[] = {
        {"32767 to 32767", 32767, 32767, 1, false, {{32767, 0}}, 1},
        {"32766 to 32767", 32766, 32767, 1, false, {{32766, 0}, {32767, 0}}, 2},
        {"-32768 to -32768", -32768, -32768, 0, true, {}, 1},
        {"-32768 to 32767: the first page stops it", -32768, 32767, 0, true, {}, 1},
        {"32767 to -32768: first above last", 32767, -32768, 1, false, {}, 0},
        {"1 to 0: first above last", 1, 0, 1, false, {}, 0},
    };
    // Indices 32765 and 32766 are pages 32766 and 32767, each with one gap; the other pages are
    // empty.
    std::vector<sim::PageModel> pages(32767);
    pages[32765].systems = {kUpper, kLower};
    pages[32766].systems = {kUpper, kLower};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        sim::SetScore(pages);
        SetRange(row.firstPage, row.lastPage);

        EXPECT_EQ(PlaceDividers(owner()), row.result);

        std::vector<sim::Key> keys;
        for (const Divider& divider : Dividers()) {
            keys.push_back(divider.key);
            ExpectWellFormed(divider);
            // Every divider that is placed sits at the -628 midpoint, whatever the range.
            EXPECT_EQ(FieldValue(divider.text.vPosition), -628);
        }
        EXPECT_EQ(keys, row.pageTexts);
        EXPECT_EQ(Count(sim::W().helperCalls, "pFTX_SystemRangeOnPage"), row.rangeQueries);
        const std::vector<sim::UiEvent> boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), row.message ? 1u : 0u);
        if (row.message) {
            EXPECT_EQ(boxes[0].text, "Staff system is not updated correctly.");
        }
        ExpectNoViolations();
    }
}

// At both margins every gap gets two dividers at one height: the first
// measured from the left margin with H, then its mirror measured from the
// right margin with -H, whatever the page's margin origin says.
TEST_F(PlacementTest, BothMarginsPutsTwoMirroredDividersInEachGap) {
    struct Row {
        const char* name;
        int16_t marginOrigin;
        int16_t hAdjust;
        int16_t mirroredH;
    };
    // The mirror's H is -H in 16 bits, so 0 stays 0 and -32768 stays -32768. The origin never
    // changes either divider here.
    const Row rows[] = {
        {"never", 0, 30, -30},
        {"always", 1, 30, -30},
        {"odd pages", 2, 30, -30},
        {"even pages", 3, 30, -30},
        {"H 0", 2, 0, 0},
        {"H -1000", 1, -1000, 1000},
        {"H -32768 keeps its low 16 bits", 0, -32768, -32768},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Divider> dividers =
            PlacePagesThreeAndFour(row.marginOrigin, row.hAdjust, kChoicesShown | kBothMargins);
        ASSERT_EQ(dividers.size(), 4u);
        for (size_t i = 0; i < dividers.size(); ++i) {
            const Divider& divider = dividers[i];
            // Even indices are left dividers and odd ones their mirrors, keyed as subs 0 and 1
            // under pages 3 and 4.
            const bool mirrored = i % 2 == 1;
            EXPECT_EQ(divider.key, (sim::Key{static_cast<int16_t>(3 + i / 2), static_cast<int16_t>(i % 2)}));
            EXPECT_EQ(FieldValue(divider.text.flags), mirrored ? 0x14 : 0);
            EXPECT_EQ(FieldValue(divider.text.hOffset), mirrored ? row.mirroredH : row.hAdjust);
            EXPECT_EQ(FieldValue(divider.text.vPosition), -628);
            ExpectWellFormed(divider);
        }
        ExpectOwnRecords(dividers);
        ExpectNoViolations();
    }
}

// Both margins acts only ticked while the extra choices show: shown and
// unticked, or a tick without the show bit, places one divider a gap as
// the margin origin says (odd pages from the right).
TEST_F(PlacementTest, BothMarginsActsOnlyWhileTheChoicesShow) {
    struct Row {
        const char* name;
        uint32_t choices;
    };
    const Row rows[] = {{"switched off", 0},
                        {"shown, unticked", kChoicesShown | kReplaceExisting},
                        {"ticked without the show bit", kBothMargins}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Origin 2 with one divider per gap: page 3 is odd and measured from the right, page 4
        // from the left.
        const std::vector<Divider> dividers = PlacePagesThreeAndFour(2, 30, row.choices);
        ASSERT_EQ(dividers.size(), 2u);
        // Flags 0x14 on page 3 alone shows that no second, mirrored divider was made.
        EXPECT_EQ(FieldValue(dividers[0].text.flags), 0x14);
        EXPECT_EQ(FieldValue(dividers[1].text.flags), 0);
        ExpectNoViolations();
    }
}

TEST_F(PlacementTest, BothMarginsAsksTheHelperOnceAGapAndCreatesTwice) {
    sim::SetScore({sim::PageModel{{kUpper, kMiddle, kThird}}});
    dividerChoices.flags = kChoicesShown | kBothMargins;

    EXPECT_EQ(PlaceDividers(owner()), 1);

    const std::vector<std::string> divider = {"HostCreateRecord(0x7478626c)", "HostCreateRecord(0x534f5458)",
                                              "HostCreateRecord(0x4f027054)"};
    std::vector<std::string> expected = {"pFTX_SystemRangeOnPage(1)"};
    for (int upper : {1, 2}) {
        // kUpper's last staff is 3 and kMiddle's is 4; the staff query asks for the upper system's
        // own staff.
        const std::string staff = upper == 1 ? "3" : "4";
        for (const std::string& call :
             {"pFTX_GetLayoutInfo(" + std::to_string(upper + 1) + ")",
              "pFTX_GetLayoutInfo(" + std::to_string(upper) + ")",
              "pFTX_GetStaffEnduction(" + std::to_string(upper) + "," + staff + ")"}) {
            expected.push_back(call);
        }
        // The three creations repeat for the mirror, without a second round of queries.
        for (int twice = 0; twice < 2; ++twice)
            expected.insert(expected.end(), divider.begin(), divider.end());
    }
    EXPECT_EQ(sim::W().callLog, expected);
    // Each gap's two dividers share one height.
    EXPECT_EQ(VPositions(Dividers()), (std::vector<int16_t>{-628, -628, -1103, -1103}));
}

// The host refuses one of the six creations of a gap at both margins:
// placement stops there with 0, the left divider stays when it was whole,
// and what was made of the refused one stays unreferenced.
TEST_F(PlacementTest, BothMarginsRefusedCreationKeepsWhatCameBefore) {
    struct Row {
        const char* name;
        uint32_t tag;
        int nth;
        size_t pageTexts, blocks, layouts;
    };
    // nth counts creations of the tag on this page: 1 is the left divider's, 2 the mirror's. A
    // refused mirror keeps the whole left divider; its page text is the one listed.
    const Row rows[] = {
        {"left text block", tags::TextBlock, 1, 0, 0, 0},  {"left page text", tags::PageText, 1, 0, 1, 1},
        {"right text block", tags::TextBlock, 2, 1, 1, 1}, {"right layout", tags::TextLayout, 2, 1, 2, 1},
        {"right page text", tags::PageText, 2, 1, 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sim::Reset();
        sim::SetScore({sim::PageModel{{kUpper, kLower}}});
        sim::W().refuseCreate = {{row.tag, row.nth}};
        dividerChoices.flags = kChoicesShown | kBothMargins;

        // Any refused creation ends placement with 0, as in the one-divider case.
        EXPECT_EQ(PlaceDividers(owner()), 0);

        const std::vector<Divider> dividers = Dividers();
        ASSERT_EQ(dividers.size(), row.pageTexts);
        for (const Divider& divider : dividers) {
            ExpectWellFormed(divider);
            EXPECT_EQ(FieldValue(divider.text.flags), 0) << "the left one comes first";
        }
        // The counts include the orphaned block or layout of the refused divider.
        EXPECT_EQ(sim::W().records[tags::TextBlock].size(), row.blocks);
        EXPECT_EQ(sim::W().records[tags::TextLayout].size(), row.layouts);
        EXPECT_TRUE(sim::W().ui.empty());
        ExpectNoViolations();
    }
}
