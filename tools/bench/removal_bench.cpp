// stavenor-bench removal [--pages N,N,...] [--systems K]
//
// One Remove of the size-14 dividers on every page of a generated score
// (score_generator.h), by RemoveDividers and by the nested scan it replaced,
// side by side in one run over the simulated host: host calls, host calls
// per record and wall time. Both must delete the same page texts in the same
// order and count the same; the run fails otherwise.
//
// Then one replacing run on each score, what OK does with "Replace existing
// dividers" ticked: RemoveEveryDivider over every page, which looks for the
// dividers of all fifteen sizes at once, then PlaceDividers into every gap.
// Its removal must delete what the plain removal deletes, and its placement
// put one divider into each gap.
//
// The nested scan's cost grows with dividers times records. Before each
// score after the first, its time is predicted from the last one it
// finished; a score it is predicted to need more than ten minutes for is
// skipped for it, and the output says so.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/divider_records.h"
#include "engine/divider_removal.h"
#include "engine/placement.h"
#include "helperlib/helper_binding.h"
#include "oracle/nested_removal.h"
#include "score_generator.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "sim/sim.h"

namespace {

constexpr double kNestedLimitSeconds = 600;
constexpr int16_t kFontSize = 14;

struct Options {
    std::vector<int32_t> pages = {100, 300, 999};
    int32_t systems = 10;
};

[[noreturn]] void Usage(const char* problem) {
    std::fprintf(stderr,
                 "stavenor-bench: %s\nusage: stavenor-bench removal [--pages N,N,...] [--systems K]\n",
                 problem);
    std::exit(2);
}

int32_t PositiveNumber(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMostScoreSystems) Usage("not a count");
    return static_cast<int32_t>(value);
}

Options ParseArguments(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "removal") != 0) Usage("the one benchmark is removal");
    Options options;
    for (int i = 2; i < argc; ++i) {
        if (i + 1 >= argc) Usage("an option without its value");
        if (std::strcmp(argv[i], "--pages") == 0) {
            options.pages.clear();
            std::string list = argv[++i];
            size_t start = 0;
            while (start <= list.size()) {
                const size_t comma = std::min(list.find(',', start), list.size());
                options.pages.push_back(PositiveNumber(list.substr(start, comma - start).c_str()));
                start = comma + 1;
            }
        } else if (std::strcmp(argv[i], "--systems") == 0) {
            options.systems = PositiveNumber(argv[++i]);
        } else {
            Usage("an unknown option");
        }
    }
    for (int32_t pages : options.pages) {
        if (options.systems < 2 || pages * options.systems > kMostScoreSystems) {
            Usage("pages * systems must lie between 2 and 32767, with at least 2 systems a page");
        }
    }
    return options;
}

struct Run {
    int32_t count = 0;
    int64_t hostCalls = 0;
    double seconds = 0;
    std::vector<std::pair<uint32_t, sim::Key>> deletions;
};

// One removal of the size-14 dividers on every page of a fresh score.
Run RunOn(int32_t pages, int32_t systems, int32_t (*removal)(int16_t, int16_t, int16_t)) {
    sim::Reset();
    sim::W().keepCallLog = false;
    PutScoreWithDividers(pages, systems);
    PrepareDividerTemplates("EngraverFontSet");

    Run run;
    const auto start = std::chrono::steady_clock::now();
    run.count = removal(1, static_cast<int16_t>(pages), kFontSize);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& [name, calls] : sim::W().hostCalls) run.hostCalls += calls;
    run.deletions = sim::W().deletions;
    if (!sim::W().violations.empty()) {
        std::fprintf(stderr, "stavenor-bench: the host saw a breach: %s\n", sim::W().violations[0].c_str());
        std::exit(1);
    }
    return run;
}

int64_t CallsIn(const std::map<std::string, int>& counts) {
    int64_t calls = 0;
    for (const auto& [name, count] : counts) calls += count;
    return calls;
}

// A replacing run: the removal of every size, then the placement.
struct Replacing {
    Run removal;
    int32_t placed = 0;  // page texts the placement made
    int64_t placementHostCalls = 0;
    int64_t placementHelperCalls = 0;
    double placementSeconds = 0;
};

// One OK with the extra choices shown and Replace existing dividers ticked
// on every page of a fresh score: size 14, the automatic V of 72, H 0 from
// the left margin.
Replacing RunReplacingOn(int32_t pages, int32_t systems) {
    sim::Reset();
    sim::W().keepCallLog = false;
    PutScoreWithDividers(pages, systems);
    PrepareDividerTemplates("EngraverFontSet");
    if (!HelperHandShake(2, 10)) {
        std::fprintf(stderr, "stavenor-bench: the simulated helper refused the handshake\n");
        std::exit(1);
    }
    dividerSettings.firstPage = 1;
    dividerSettings.lastPage = static_cast<int16_t>(pages);
    dividerSettings.hAdjust = 0;
    dividerSettings.vAdjust = 72;
    dividerSettings.fontSize = kFontSize;
    dividerSettings.vMethod = 0;
    dividerSettings.marginOrigin = 0;
    dividerChoices.flags = kChoicesShown | kReplaceExisting;

    Replacing run;
    sim::W().hostCalls.clear();
    auto start = std::chrono::steady_clock::now();
    run.removal.count = RemoveEveryDivider(1, static_cast<int16_t>(pages));
    run.removal.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.removal.hostCalls = CallsIn(sim::W().hostCalls);
    run.removal.deletions = sim::W().deletions;

    sim::W().hostCalls.clear();
    sim::W().helperCalls.clear();
    start = std::chrono::steady_clock::now();
    const int32_t placed = PlaceDividers(sim::W().ownerWindow);
    run.placementSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.placementHostCalls = CallsIn(sim::W().hostCalls);
    run.placementHelperCalls = CallsIn(sim::W().helperCalls);
    run.placed = sim::W().creations[kPageTextTag];
    if (placed != 1 || !sim::W().violations.empty()) {
        std::fprintf(stderr, "stavenor-bench: the replacing run's placement failed%s%s\n",
                     sim::W().violations.empty() ? "" : ": ",
                     sim::W().violations.empty() ? "" : sim::W().violations[0].c_str());
        std::exit(1);
    }
    return run;
}

// A wall time in milliseconds under a second, else in seconds.
std::string Duration(double seconds) {
    char text[32];
    if (seconds < 1) {
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    } else {
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    }
    return text;
}

// The value with a comma between each group of three digits.
std::string Grouped(int64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseArguments(argc, argv);

    std::printf(
        "One Remove of the size-14 dividers on every page, over the simulated host. A score of N\n"
        "pages with %d systems a page holds a divider in each of the %d gaps of a page and one\n"
        "heading text on each page; its records are its text blocks, layouts and page texts.\n\n",
        options.systems, options.systems - 1);
    std::printf("%6s %8s %8s | %-33s | %s\n", "", "", "", "one pass (RemoveDividers)",
                "nested scan (the reference)");
    std::printf("%6s %8s %8s | %12s %9s %10s | %12s %9s %10s\n", "N", "records", "dividers", "host calls",
                "/record", "wall time", "host calls", "/record", "wall time");

    std::vector<std::string> notes;
    std::vector<std::pair<int32_t, Run>> plainRuns;  // the one pass's, by N, for the replacing runs
    std::string scanCalls;  // the one pass's host calls less its deletions, per record, by N
    bool nestedRan = false;
    double lastSeconds = 0, lastWork = 0;
    int32_t lastPages = 0;
    for (int32_t pages : options.pages) {
        const int32_t records = 3 * pages * options.systems;
        const int32_t dividers = pages * (options.systems - 1);
        const Run onePass = RunOn(pages, options.systems, RemoveDividers);
        if (onePass.count != dividers) {
            std::fprintf(stderr, "stavenor-bench: at N = %d %d dividers were removed, not %d\n", pages,
                         onePass.count, dividers);
            return 1;
        }
        plainRuns.emplace_back(pages, onePass);
        char perRecord[64];
        std::snprintf(perRecord, sizeof perRecord, "%s%.2f at N = %d", scanCalls.empty() ? "" : ", ",
                      static_cast<double>(onePass.hostCalls - onePass.count) / records, pages);
        scanCalls += perRecord;
        std::printf("%6d %8s %8s | %12s %9.2f %10s | ", pages, Grouped(records).c_str(),
                    Grouped(dividers).c_str(), Grouped(onePass.hostCalls).c_str(),
                    static_cast<double>(onePass.hostCalls) / records, Duration(onePass.seconds).c_str());
        std::fflush(stdout);

        // The nested scan walks every record once for each divider.
        const double work = static_cast<double>(records) * dividers;
        const double predicted = nestedRan ? lastSeconds * work / lastWork : 0;
        if (predicted > kNestedLimitSeconds) {
            std::printf("%12s\n", "skipped");
            char note[200];
            std::snprintf(
                note, sizeof note,
                "The nested scan was skipped at N = %d: %.0f s predicted from its %.2f s at N = %d, "
                "over the limit of %.0f s",
                pages, predicted, lastSeconds, lastPages, kNestedLimitSeconds);
            notes.push_back(note);
            continue;
        }
        const Run nested = RunOn(pages, options.systems, NestedRemoveDividers);
        nestedRan = true;
        lastSeconds = nested.seconds;
        lastWork = work;
        lastPages = pages;
        std::printf("%12s %9.2f %10s\n", Grouped(nested.hostCalls).c_str(),
                    static_cast<double>(nested.hostCalls) / records, Duration(nested.seconds).c_str());
        std::fflush(stdout);
        if (onePass.count != nested.count || onePass.deletions != nested.deletions) {
            std::fprintf(stderr, "stavenor-bench: at N = %d the two removals differ: counts %d and %d\n",
                         pages, onePass.count, nested.count);
            return 1;
        }
    }
    std::printf("\nBoth removed every divider, the same page texts in the same order, wherever both ran.\n");
    std::printf("One pass, host calls less one deletion a divider, per record: %s.\n", scanCalls.c_str());
    if (notes.empty()) {
        std::printf("The nested scan ran at every N: none was predicted to take over %.0f s.\n",
                    kNestedLimitSeconds);
    }
    for (const std::string& note : notes) std::printf("%s.\n", note.c_str());

    std::printf(
        "\nOne OK with Replace existing dividers ticked on every page of the same scores: the dividers of\n"
        "every size removed in one pass (RemoveEveryDivider), then one size-14 divider placed in each "
        "gap.\n\n");
    std::printf("%6s %8s | %-9s | %-33s | %-34s | %s\n", "", "", "plain", "replacing removal (every size)",
                "placement", "the whole run");
    std::printf("%6s %8s | %9s | %12s %9s %10s | %10s %12s %10s | %12s %10s\n", "N", "records", "/record",
                "host calls", "/record", "wall time", "host calls", "helper calls", "wall time", "host calls",
                "wall time");
    for (const auto& [pages, plain] : plainRuns) {
        const int32_t records = 3 * pages * options.systems;
        const int32_t dividers = pages * (options.systems - 1);
        const Replacing replacing = RunReplacingOn(pages, options.systems);
        if (replacing.removal.count != plain.count || replacing.removal.deletions != plain.deletions) {
            std::fprintf(stderr,
                         "stavenor-bench: at N = %d the replacing removal deleted %d, the plain one %d\n",
                         pages, replacing.removal.count, plain.count);
            return 1;
        }
        if (replacing.placed != dividers) {
            std::fprintf(stderr, "stavenor-bench: at N = %d the replacing run placed %d dividers, not %d\n",
                         pages, replacing.placed, dividers);
            return 1;
        }
        std::printf(
            "%6d %8s | %9.2f | %12s %9.2f %10s | %10s %12s %10s | %12s %10s\n", pages,
            Grouped(records).c_str(), static_cast<double>(plain.hostCalls) / records,
            Grouped(replacing.removal.hostCalls).c_str(),
            static_cast<double>(replacing.removal.hostCalls) / records,
            Duration(replacing.removal.seconds).c_str(), Grouped(replacing.placementHostCalls).c_str(),
            Grouped(replacing.placementHelperCalls).c_str(), Duration(replacing.placementSeconds).c_str(),
            Grouped(replacing.removal.hostCalls + replacing.placementHostCalls).c_str(),
            Duration(replacing.removal.seconds + replacing.placementSeconds).c_str());
        std::fflush(stdout);
    }
    std::printf(
        "\nThe replacing removal deleted what the plain one deleted, in the same order, at every N, and the\n"
        "placement put one divider into each gap: three host calls a divider, three helper calls a gap\n"
        "and one a page.\n");
    return 0;
}
