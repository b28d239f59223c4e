// The read-only questions asked of the document: its page count, its
// measurement unit and whether it is an extracted part.
#include "engine/score_queries.h"

#include <algorithm>
#include <vector>

#include "sim_fixture.h"

namespace {

// Counts the simulated host's record-load calls since the last reset; the tests use it to pin down
// how many keys a query probes. For example, counting pages 1 to 5 takes six calls: five hits and
// the miss at page 6 that ends the run.
int LoadCalls() { return Count(sim::W().hostCalls, "HostLoadRecord"); }

// A record image of the given size with one int16 at an offset.
sim::Bytes RecordWith(size_t size, size_t offset, int16_t value) {
    // The image starts zeroed, so only the chosen int16 is nonzero. The value is stored
    // little-endian, low byte at offset and high byte at offset + 1. For example, -8 is 0xFFF8 as
    // uint16 and gives F8 then FF. The caller must keep offset + 1 below size.
    sim::Bytes bytes(size, 0);
    bytes[offset] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    return bytes;
}

}  // namespace

class ScoreQueriesTest : public SimTest {};

// Only records under sub 0 count, and the run must start at page 1. Tracing pages 1, 2 and 4:
// loads of 1 and 2 hit and 3 misses, so the result is 2 pages after 3 calls. With page 2 alone,
// the first load (page 1) misses, giving 0 pages and 1 call.
TEST_F(ScoreQueriesTest, CountPagesCountsTheUnbrokenRunFromPageOne) {
    struct Case {
        const char* name;
        std::vector<sim::Key> pageRecords;
        int32_t pages;
        int hostCalls;
    };
    const Case cases[] = {
        {"pages 1 to 5", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 5, 6},
        {"no page records", {}, 0, 1},
        {"pages 1, 2 and 4: counting stops at the gap", {{1, 0}, {2, 0}, {4, 0}}, 2, 3},
        {"page 2 alone", {{2, 0}}, 0, 1},
        {"a record under sub 1 is not page 1", {{1, 1}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset clears the records and the call counts, so each case starts from an empty document
        // and LoadCalls reports that case alone.
        sim::Reset();
        // The 22 zero bytes carry no meaning here; only whether a record exists under (page, 0)
        // decides the count.
        for (const sim::Key& key : c.pageRecords) sim::PutRecord(tags::PageSpec, key, sim::Bytes(22, 0));
        EXPECT_EQ(CountPages(), c.pages);
        EXPECT_EQ(LoadCalls(), c.hostCalls);
        ExpectNoViolations();
    }
}

// Key numbers end at 32767. Counting stops there, after the call for 32767,
// and never wraps round to the negative numbers, even for a host that has a
// record at every number (or answers yes to every key).
TEST_F(ScoreQueriesTest, CountingEndsAtTheLargestKeyNumber) {
    struct Case {
        const char* name;
        int32_t from;  // records at every number from here...
        int32_t to;    // ...up to here (int16 range; -32768 to 32767 is every number)
        int32_t count;
    };
    const Case cases[] = {
        {"pages 1 to 32766", 1, 32766, 32766},
        {"pages 1 to 32767", 1, 32767, 32767},
        {"a record at every number, 0 and the negatives too", INT16_MIN, INT16_MAX, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        // The call log is switched off for the tens of thousands of records and loads in each
        // case; the load count read by LoadCalls is still expected to be right.
        sim::W().keepCallLog = false;
        for (int32_t number = c.from; number <= c.to; ++number) {
            // The cast is exact because from and to both stay within the int16 range.
            sim::PutRecord(tags::PageSpec, {static_cast<int16_t>(number), 0}, sim::Bytes(22, 0));
        }
        EXPECT_EQ(CountRecords(tags::PageSpec, 22), c.count);
        // A run that ends below 32767 costs count + 1 calls: 32766 pages means 32766 hits plus the
        // miss at 32767, so 32767 calls. A run that reaches 32767 stops after that hit, so it also
        // costs 32767 calls. min caps the expectation there, and that cap also covers the case
        // with records at every number.
        EXPECT_EQ(LoadCalls(), std::min(c.count + 1, 32767)) << "one call per number from 1, up to 32767";
        ExpectNoViolations();
    }
}

TEST_F(ScoreQueriesTest, CountPagesOfTheScore) {
    // Three pages give three hits plus the miss at page 4, which ends the count: 3 pages after 4
    // calls.
    sim::SetScore(std::vector<sim::PageModel>(3));
    EXPECT_EQ(CountPages(), 3);
    EXPECT_EQ(LoadCalls(), 4);
}

TEST_F(ScoreQueriesTest, MeasurementUnit) {
    struct Case {
        const char* name;
        bool present;
        int16_t stored;
        int16_t unit;
    };
    // A missing record gives 1. Any stored value, across the whole int16 range including 0 and
    // negatives, comes back unchanged after exactly one load.
    const Case cases[] = {
        {"missing record", false, 0, 1},
        {"unit 0", true, 0, 0},
        {"unit 5", true, 5, 5},
        {"unit -3", true, -3, -3},
        {"unit 32767", true, 32767, 32767},
        {"unit -32768", true, -32768, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        if (c.present) sim::SetUnit(c.stored);
        EXPECT_EQ(GetMeasurementUnit(), c.unit);
        EXPECT_EQ(LoadCalls(), 1);
        ExpectNoViolations();
    }
}

TEST_F(ScoreQueriesTest, ExtractedPart) {
    struct Case {
        const char* name;
        bool present;
        int16_t mode;
        int32_t extracted;
    };
    // Only -8 marks an extracted part. 0x7FF8 shares the low byte F8 with -8 (0xFFF8) and differs
    // only in the top bit, so the full 16 bits must match, not just the low byte.
    const Case cases[] = {
        {"missing record", false, 0, 0}, {"mode -8", true, -8, 1}, {"mode 0", true, 0, 0},
        {"mode 8", true, 8, 0},          {"mode -7", true, -7, 0}, {"mode 0x7FF8", true, 0x7FF8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        if (c.present) sim::SetPartMode(c.mode);
        EXPECT_EQ(IsExtractedPart(), c.extracted);
        EXPECT_EQ(LoadCalls(), 1);
        ExpectNoViolations();
    }
}

TEST_F(ScoreQueriesTest, ExtractedPartReadsOnlyOffsetEightOfRecordMinusTwo) {
    struct Case {
        const char* name;
        sim::Key key;
        sim::Bytes record;
        int32_t extracted;
    };
    // Bytes 7, 10 and 11 sit right beside the int16 at offsets 8 and 9, so a read shifted by one
    // or two bytes would pick them up and miss -8.
    sim::Bytes markedWithNeighbours = RecordWith(12, 8, -8);
    markedWithNeighbours[7] = 0x12;
    markedWithNeighbours[10] = 0x34;
    markedWithNeighbours[11] = 0x56;
    const Case cases[] = {
        {"-8 at offset 8 among other bytes", {-2, 0}, markedWithNeighbours, 1},
        {"-8 at offset 10 only", {-2, 0}, RecordWith(12, 10, -8), 0},
        {"-8 at offset 6 only", {-2, 0}, RecordWith(12, 6, -8), 0},
        {"-8 under key (-2, 1)", {-2, 1}, RecordWith(12, 8, -8), 0},
        {"-8 under key (2, 0)", {2, 0}, RecordWith(12, 8, -8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        sim::PutRecord(tags::PartMode, c.key, c.record);
        EXPECT_EQ(IsExtractedPart(), c.extracted);
        ExpectNoViolations();
    }
}

TEST_F(ScoreQueriesTest, UnitIsReadFromOffsetThirtyOfRecordZero) {
    // 0x0203 is stored as 03 02 at offsets 30 and 31. The differing bytes at 28, 29 and 32 make a
    // read shifted by one or two bytes yield another value. The size of 61 keeps offset 32 inside
    // the image.
    sim::Bytes record = RecordWith(61, 30, 0x0203);
    record[28] = 0x11;
    record[29] = 0x22;
    record[32] = 0x33;
    sim::PutRecord(tags::UnitPrefs, {0, 0}, record);
    EXPECT_EQ(GetMeasurementUnit(), 0x0203);
}
