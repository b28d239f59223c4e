// RemoveDividers against the nested scan it replaced, on many random
// documents: the same page texts deleted in the same order, the same count
// and the same records left, with the host answering scans in every way the
// simulation knows.
//
// Each document comes from a seed of its own, so a failure names the seed
// and the case, and STAVENOR_REMOVAL_SEED=0x... runs that one document alone.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/divider_records.h"
#include "engine/divider_removal.h"
#include "oracle/nested_removal.h"
#include "sim_fixture.h"

namespace {

// splitmix64: the same numbers from a seed on every platform and library.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }
    bool Percent(int percent) { return Below(100) < percent; }
    template <typename T>
    T Pick(const std::vector<T>& from) {
        return from[static_cast<size_t>(Below(static_cast<int>(from.size())))];
    }
};

const std::string kZero(1, '\0');

std::string Divider(const char* font, int size) {
    return std::string("^font(") + font + ")^size(" + std::to_string(size) + ")^efx(plain)\xBB";
}
std::string Plain(int size) { return Divider("EngraverFontSet", size); }
std::string Numbered(int size) { return Divider("EngraverFontSet,8194", size); }

// Text block images as stored: divider texts of three sizes in both forms,
// with and without a zero of their own and with bytes after the zero, and
// texts that miss a divider text by one byte or by case.
std::vector<std::string> BlockImages() {
    std::vector<std::string> images;
    for (int size : {12, 14, 24}) {
        for (const std::string& text : {Plain(size), Numbered(size)}) {
            images.push_back(text + kZero);
            images.push_back(text);
            images.push_back(text + kZero + "junk" + kZero);
        }
    }
    for (int size : {12, 14}) {
        const std::string plain = Plain(size);
        images.push_back(plain + "x" + kZero);
        images.push_back(plain + "\xBB" + kZero);
        images.push_back(plain.substr(0, plain.size() - 1) + kZero);
        images.push_back(" " + plain + kZero);
        images.push_back(Numbered(size) + "x" + kZero);
    }
    images.push_back("^FONT(EngraverFontSet)^size(14)^efx(plain)\xBB" + kZero);
    images.push_back("^font(engraverfontset)^size(14)^efx(plain)\xBB" + kZero);
    images.push_back("^font(EngraverFontSet)^size(014)^efx(plain)\xBB" + kZero);
    images.push_back("^font(EngraverFontSet,8193)^size(14)^efx(plain)\xBB" + kZero);
    images.push_back(kZero);
    images.push_back("");
    return images;
}

struct Document {
    std::map<sim::Key, sim::Bytes> textBlocks, layouts, pageTexts;
    std::set<int16_t> failTextBlockSize;
    std::map<int16_t, int32_t> reportedTextBlockSize;
    bool unsignedKeyNumbers = false;
    int16_t fromPage = 1, toPage = 1, fontSize = 14;
};

sim::Bytes Int16Image(int16_t value, size_t size) {
    sim::Bytes bytes(size, 0);
    bytes[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
    bytes[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    return bytes;
}

// A record of the size given whose first int16 is the value, cut short now
// and then: a record shorter than the caller's buffer reads as zeros past its
// end.
sim::Bytes RecordNaming(Random& random, int16_t value, size_t size) {
    sim::Bytes bytes = Int16Image(value, size);
    if (random.Percent(4)) bytes.resize(static_cast<size_t>(random.Below(3)));
    return bytes;
}

// Numbers near the start of each scan, and now and then one at an end of the
// 16-bit range: negative numbers come first read signed and last read
// unsigned.
int16_t SomeNumber(Random& random, int small) {
    if (random.Percent(90)) return static_cast<int16_t>(random.Below(small + 1));
    return random.Pick<int16_t>({-1, -2, INT16_MIN, INT16_MAX, 1000});
}

// Page bounds: small pages, 0, negative bounds and both ends of the range.
int16_t SomeBound(Random& random) {
    if (random.Percent(75)) return static_cast<int16_t>(random.Below(7));
    return random.Pick<int16_t>({-5, -1, INT16_MIN, INT16_MAX, 32766});
}

Document MakeDocument(uint64_t seed) {
    Random random{seed};
    static const std::vector<std::string> images = BlockImages();
    Document doc;
    const bool large = random.Percent(10);
    const int blockCount = random.Below(large ? 40 : 10);
    const int layoutCount = random.Below(large ? 60 : 14);
    const int pageTextCount = random.Below(large ? 120 : 24);

    // Close to half the blocks are dividers of the size removed.
    doc.fontSize = random.Pick<int16_t>({14, 14, 14, 12, 24});
    const std::vector<std::string> dividers = {Plain(doc.fontSize) + kZero, Numbered(doc.fontSize) + kZero,
                                               Plain(doc.fontSize), Numbered(doc.fontSize) + kZero + "x"};
    std::vector<int16_t> blockNumbers;
    for (int i = 0; i < blockCount; ++i) {
        const int16_t number = SomeNumber(random, large ? 50 : 14);
        doc.textBlocks[{number, 0}] =
            BytesOf(random.Percent(40) ? random.Pick(dividers) : random.Pick(images));
        blockNumbers.push_back(number);
    }
    if (!blockNumbers.empty() && random.Percent(25)) {
        const int16_t number = random.Pick(blockNumbers);
        const int32_t stored = static_cast<int32_t>(doc.textBlocks[{number, 0}].size());
        if (random.Percent(40)) {
            doc.failTextBlockSize.insert(number);
        } else {
            doc.reportedTextBlockSize[number] =
                random.Pick<int32_t>({-1, INT16_MIN, INT32_MIN, INT32_MAX, 0, stored - 1, stored - 2, 1000});
        }
    }

    // Layout numbers from a small pool, so that several share a number with
    // different subs; most lay out a block that exists.
    std::vector<int16_t> layoutNumbers;
    for (int i = 0; i < layoutCount; ++i) {
        const sim::Key key{SomeNumber(random, large ? 40 : 8), SomeNumber(random, 2)};
        const int16_t block =
            !blockNumbers.empty() && random.Percent(75) ? random.Pick(blockNumbers) : SomeNumber(random, 16);
        doc.layouts[key] = RecordNaming(random, block, sizeof(TextLayoutRecord));
        layoutNumbers.push_back(key.number);
    }
    for (int i = 0; i < pageTextCount; ++i) {
        const sim::Key key{SomeNumber(random, 6), SomeNumber(random, 3)};
        const int16_t layout = !layoutNumbers.empty() && random.Percent(80) ? random.Pick(layoutNumbers)
                                                                            : SomeNumber(random, 10);
        doc.pageTexts[key] = RecordNaming(random, layout, sizeof(PageTextRecord));
    }

    doc.unsignedKeyNumbers = random.Percent(30);
    doc.fromPage = SomeBound(random);
    doc.toPage = SomeBound(random);
    if (doc.fromPage > doc.toPage && random.Percent(80)) std::swap(doc.fromPage, doc.toPage);
    return doc;
}

void Install(const Document& doc) {
    sim::Reset();
    sim::World& w = sim::W();
    w.records[tags::TextBlock] = doc.textBlocks;
    w.records[tags::TextLayout] = doc.layouts;
    w.records[tags::PageText] = doc.pageTexts;
    w.failTextBlockSize = doc.failTextBlockSize;
    w.reportedTextBlockSize = doc.reportedTextBlockSize;
    w.unsignedKeyNumbers = doc.unsignedKeyNumbers;
}

struct Outcome {
    int32_t count = 0;
    std::string deletions;  // tag and key of each deletion, in call order
    std::map<uint32_t, std::map<sim::Key, sim::Bytes>> records;
    std::vector<std::string> violations;
};

std::string KeyText(sim::Key key) { return std::to_string(key.number) + "," + std::to_string(key.sub); }

Outcome RunOn(const Document& doc, int32_t (*removal)(int16_t, int16_t, int16_t)) {
    Install(doc);
    Outcome outcome;
    outcome.count = removal(doc.fromPage, doc.toPage, doc.fontSize);
    for (const auto& [tag, key] : sim::W().deletions) {
        outcome.deletions += (tag == tags::PageText ? " " : " other-tag:") + KeyText(key);
    }
    outcome.records = sim::W().records;
    outcome.violations = sim::W().violations;
    return outcome;
}

std::string Printable(const sim::Bytes& bytes) {
    std::string text;
    for (uint8_t byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F) {
            text += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
        }
    }
    return text;
}

std::string Describe(const Document& doc) {
    std::string text = "size " + std::to_string(doc.fontSize) + ", pages " + std::to_string(doc.fromPage) +
                       " to " + std::to_string(doc.toPage) +
                       (doc.unsignedKeyNumbers ? ", key numbers ordered unsigned" : "") + "\n";
    for (const auto& [key, bytes] : doc.textBlocks) {
        text += "  text block " + std::to_string(key.number) + ": \"" + Printable(bytes) + "\"";
        if (doc.failTextBlockSize.count(key.number) != 0) text += " (size query fails)";
        auto reported = doc.reportedTextBlockSize.find(key.number);
        if (reported != doc.reportedTextBlockSize.end()) {
            text += " (size reported as " + std::to_string(reported->second) + ")";
        }
        text += "\n";
    }
    for (const auto& [key, bytes] : doc.layouts) {
        text += "  layout " + KeyText(key) + ": " + Hex(bytes).substr(0, 4) + " (" +
                std::to_string(bytes.size()) + " bytes)\n";
    }
    for (const auto& [key, bytes] : doc.pageTexts) {
        text += "  page text " + KeyText(key) + ": " + Hex(bytes).substr(0, 4) + " (" +
                std::to_string(bytes.size()) + " bytes)\n";
    }
    return text;
}

// Whether the block image holds one of the two divider texts for the size,
// as a whole text up to its zero.
bool IsDividerImage(const sim::Bytes& bytes, int16_t size) {
    const std::string text(bytes.begin(), bytes.end());
    const std::string upToZero = text.substr(0, text.find('\0'));
    return upToZero == Plain(size) || upToZero == Numbered(size);
}

// What the random documents are meant to hold, counted over the run so that
// a generator that stops making them shows up.
struct Coverage {
    int deletedSome = 0;
    int deletedSeveral = 0;
    int sizeTroubleBeforeADivider = 0;
    int sharedLayoutNumbers = 0;     // two matching layouts of one number
    int pageTextReachedTwice = 0;    // an on-range page text of such a number
    int pagesSignedOnRangeOnly = 0;  // a negative page inside the signed bounds
    int unsignedOrder = 0;
};

void Tally(const Document& doc, const Outcome& outcome, Coverage* coverage) {
    if (outcome.count > 0) ++coverage->deletedSome;
    if (outcome.count > 2) ++coverage->deletedSeveral;
    if (doc.unsignedKeyNumbers) ++coverage->unsignedOrder;
    std::set<int16_t> matching;
    bool troubleSeen = false;
    bool dividerAfterTrouble = false;
    for (const auto& [key, bytes] : doc.textBlocks) {
        const bool trouble =
            doc.failTextBlockSize.count(key.number) != 0 || doc.reportedTextBlockSize.count(key.number) != 0;
        if (IsDividerImage(bytes, doc.fontSize)) {
            matching.insert(key.number);
            if (troubleSeen) dividerAfterTrouble = true;
        }
        troubleSeen = troubleSeen || trouble;
    }
    if (dividerAfterTrouble) ++coverage->sizeTroubleBeforeADivider;
    std::map<int16_t, int> matchingLayouts;  // by number
    for (const auto& [key, bytes] : doc.layouts) {
        if (bytes.size() >= 2 && matching.count(Int16At(bytes, 0)) != 0) ++matchingLayouts[key.number];
    }
    bool shared = false;
    for (const auto& [number, count] : matchingLayouts) shared = shared || count > 1;
    if (shared) ++coverage->sharedLayoutNumbers;
    bool twice = false;
    bool signedOnly = false;
    for (const auto& [key, bytes] : doc.pageTexts) {
        if (bytes.size() < 2) continue;
        auto layouts = matchingLayouts.find(Int16At(bytes, 0));
        if (layouts == matchingLayouts.end()) continue;
        const bool onRange = doc.fromPage <= key.number && key.number <= doc.toPage;
        if (onRange && layouts->second > 1) twice = true;
        if (onRange && key.number < 0) signedOnly = true;
    }
    if (twice) ++coverage->pageTextReachedTwice;
    if (signedOnly) ++coverage->pagesSignedOnRangeOnly;
}

constexpr uint64_t kFirstSeed = 0x5EED0000;
constexpr int kCases = 3000;

}  // namespace

class RemovalDifferentialTest : public SimTest {
  protected:
    void SetUp() override {
        SimTest::SetUp();
        PrepareDividerTemplates("EngraverFontSet");
    }
};

TEST_F(RemovalDifferentialTest, SameDeletionsInTheSameOrderAsTheNestedScan) {
    std::vector<uint64_t> seeds;
    if (const char* only = std::getenv("STAVENOR_REMOVAL_SEED")) {
        seeds.push_back(std::strtoull(only, nullptr, 0));
    } else {
        for (int i = 0; i < kCases; ++i) seeds.push_back(kFirstSeed + static_cast<uint64_t>(i));
    }

    Coverage coverage;
    int failures = 0;
    for (size_t i = 0; i < seeds.size(); ++i) {
        char name[80];
        std::snprintf(name, sizeof name, "case %zu, seed 0x%" PRIX64, i, seeds[i]);
        const Document doc = MakeDocument(seeds[i]);
        const Outcome nested = RunOn(doc, NestedRemoveDividers);
        const Outcome onePass = RunOn(doc, RemoveDividers);
        Tally(doc, nested, &coverage);

        const bool same = onePass.count == nested.count && onePass.deletions == nested.deletions &&
                          onePass.records == nested.records && onePass.violations.empty() &&
                          nested.violations.empty();
        if (!same && ++failures <= 3) {
            ADD_FAILURE() << name << " (STAVENOR_REMOVAL_SEED=0x" << std::hex << seeds[i] << std::dec
                          << " runs it alone)\n"
                          << "count: nested " << nested.count << ", one pass " << onePass.count << "\n"
                          << "deleted, nested:  " << nested.deletions << "\n"
                          << "deleted, one pass:" << onePass.deletions << "\n"
                          << (onePass.records == nested.records ? "" : "the records left differ\n")
                          << "contract breaches: nested" << Joined(nested.violations) << "\n  one pass"
                          << Joined(onePass.violations) << "\n"
                          << Describe(doc);
        }
    }
    sim::Reset();  // the last document's knobs and records are the test's own
    EXPECT_EQ(failures, 0) << "documents that differ, the first three shown above";

    if (seeds.size() == 1) return;
    // The documents hold what they are meant to, often enough to matter.
    const int enough = kCases / 100;
    EXPECT_GE(coverage.deletedSome, kCases / 4);
    EXPECT_GE(coverage.deletedSeveral, enough);
    EXPECT_GE(coverage.sizeTroubleBeforeADivider, enough);
    EXPECT_GE(coverage.sharedLayoutNumbers, enough);
    EXPECT_GE(coverage.pageTextReachedTwice, enough);
    EXPECT_GE(coverage.pagesSignedOnRangeOnly, enough);
    EXPECT_GE(coverage.unsignedOrder, enough);
}
