/*
 * Turns a scenario's JSON document into a Scenario, checking each value as it is read and throwing
 * ScenarioError with the JSON path of the first offending value, such as
 * "invocations[2].ui[0].actions[1]". Small readers (Integer, String, Latin1, Hex, ExpectObject and
 * the like) each take the path they would report, and callers build it up with Child and Item as
 * the parse goes deeper. ParseScenario reads the top-level keys in a fixed order: pluginFolder
 * before plantedLibraries, which are compared with it, and registry before registryLocked, which
 * requires it. The publisher's keys also sit at the top level and are gathered last.
 */
#include "scenario_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>

#include "engine/divider_records.h"
#include "hex.h"
#include "key_names.h"
#include "latin1.h"
#include "menu_command.h"
#include "model/text.h"

namespace scenario {

namespace {

using nlohmann::json;

// The top level has an empty path, so its members are named bare: "" and "score" give "score",
// while "score" and "page" give "score.page".
std::string Child(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// "invocations" and 2 give "invocations[2]".
std::string Item(const std::string& path, size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Builds the list shown in an unknown-key message: {"type", "nth"} gives "type, nth".
std::string JoinNames(std::initializer_list<const char*> names) {
    std::string joined;
    for (const char* name : names) {
        if (!joined.empty()) joined += ", ";
        joined += name;
    }
    return joined;
}

// An object whose keys must all be among the allowed ones.
void ExpectObject(const json& value, const std::string& path, std::initializer_list<const char*> allowed) {
    // Only unknown keys are rejected here; whether a needed key is present is checked later by
    // Required, one key at a time.
    if (!value.is_object()) throw ScenarioError(path, "expected an object");
    for (const auto& member : value.items()) {
        const std::string& key = member.key();
        const bool known =
            std::any_of(allowed.begin(), allowed.end(), [&](const char* name) { return key == name; });
        if (!known) {
            throw ScenarioError(Child(path, key),
                                "unknown key (expected one of: " + JoinNames(allowed) + ")");
        }
    }
}

// A member of an object; an optional member given as null counts as absent.
const json* Optional(const json& object, const char* key) {
    const auto it = object.find(key);
    // Required does not treat null this way: a required member given as null is returned, and it
    // then fails in the typed reader (for example "expected an integer") rather than as missing.
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

const json& Required(const json& object, const char* key, const std::string& path) {
    const auto it = object.find(key);
    if (it == object.end()) throw ScenarioError(Child(path, key), "missing required field");
    return *it;
}

int64_t Integer(const json& value, const std::string& path, int64_t min, int64_t max) {
    // A number written with a fraction or exponent, even 1.0, is not an integer to the parser and
    // is refused here.
    if (!value.is_number_integer()) throw ScenarioError(path, "expected an integer");
    bool inRange = false;
    int64_t number = 0;
    // Unsigned values are compared with max as uint64_t before any cast, so a number above
    // INT64_MAX is reported as out of range instead of turning negative; for example
    // 18446744073709551615 with max 0xFFFFFFFF fails.
    if (value.is_number_unsigned()) {
        const auto unsignedNumber = value.get<uint64_t>();
        inRange = unsignedNumber <= static_cast<uint64_t>(max);
        number = inRange ? static_cast<int64_t>(unsignedNumber) : 0;
        // min can be above zero (1 for nth or initCount), so a non-negative number can still fall
        // below it.
        inRange = inRange && number >= min;
    } else {
        number = value.get<int64_t>();
        inRange = number >= min && number <= max;
    }
    if (!inRange) {
        // The message names the exact bounds: Int16 gives "expected an integer from -32768 to
        // 32767".
        throw ScenarioError(path,
                            "expected an integer from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return number;
}

int16_t Int16(const json& value, const std::string& path) {
    // The range is checked first, so the narrowing cast keeps the value unchanged; Int32 below
    // works the same way.
    return static_cast<int16_t>(
        Integer(value, path, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t Int32(const json& value, const std::string& path) {
    return static_cast<int32_t>(
        Integer(value, path, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool Boolean(const json& value, const std::string& path) {
    if (!value.is_boolean()) throw ScenarioError(path, "expected true or false");
    return value.get<bool>();
}

const std::string& String(const json& value, const std::string& path) {
    if (!value.is_string()) throw ScenarioError(path, "expected a string");
    // The reference points into the JSON document and lives only as long as it does; the parsers
    // copy it into their own std::string fields.
    return value.get_ref<const std::string&>();
}

const json& Array(const json& value, const std::string& path) {
    if (!value.is_array()) throw ScenarioError(path, "expected a list");
    return value;
}

std::string Latin1(const json& value, const std::string& path) {
    char32_t offending = 0;
    // Latin1FromUtf8 fails on the first character above U+00FF and reports it through offending.
    auto text = Latin1FromUtf8(String(value, path), &offending);
    if (!text) {
        char code[16];
        // The character is shown as its code point, for example "character U+20AC is not Latin-1".
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(offending));
        throw ScenarioError(
            path, std::string("character ") + code + " is not Latin-1 (texts hold characters up to U+00FF)");
    }
    return *text;
}

model::Bytes Hex(const json& value, const std::string& path) {
    const std::string& hex = String(value, path);
    // Odd length is checked before the digits, so "0a1" is reported as odd rather than as a bad
    // digit.
    if (hex.size() % 2 != 0) throw ScenarioError(path, "hex string of odd length (two digits a byte)");
    auto bytes = BytesFromHex(hex);
    if (!bytes) throw ScenarioError(path, "expected hex digits only (0-9, a-f)");
    return *bytes;
}

// -------------------------------------------------------------- registry

std::vector<RegistryValue> ParseRegistry(const json& value, const std::string& path) {
    // Each member is a value name mapped either to a hex string, which keeps the default type
    // REG_BINARY, or to {"type":N,"hex":S}.
    if (!value.is_object()) throw ScenarioError(path, "expected an object of value names or null");
    std::vector<RegistryValue> values;
    // Names are compared lower-cased, so "Width" and "WIDTH" are refused as one name; the map
    // keeps the spelling first given so the message can quote it.
    std::map<std::string, std::string> seen;  // lower-cased name -> name as given
    for (const auto& [name, stored] : value.items()) {
        const std::string where = Child(path, name);
        RegistryValue entry;
        // The key is wrapped in a json value so that names get the same Latin-1 check and message
        // as any other text.
        entry.name = Latin1(json(name), where);
        const std::string folded = model::Lower(entry.name);
        if (const auto it = seen.find(folded); it != seen.end()) {
            throw ScenarioError(where,
                                "same value name as \"" + it->second + "\" (names ignore letter case)");
        }
        // The name is stored as the scenario spelt it, in UTF-8, because it only serves to be
        // quoted in a later error.
        seen.emplace(folded, name);
        if (stored.is_string()) {
            entry.data = Hex(stored, where);
        } else if (stored.is_object()) {
            ExpectObject(stored, where, {"type", "hex"});
            // The type may be any 32-bit value from 0 to 0xFFFFFFFF, with no check that it is a
            // known registry type.
            entry.type = static_cast<uint32_t>(
                Integer(Required(stored, "type", where), Child(where, "type"), 0, 0xFFFFFFFFLL));
            entry.data = Hex(Required(stored, "hex", where), Child(where, "hex"));
        } else {
            throw ScenarioError(where, "expected a hex string or {\"type\":N,\"hex\":S}");
        }
        values.push_back(std::move(entry));
    }
    return values;
}

// -------------------------------------------------------------- score

constexpr int64_t kMostStaves = 64;
constexpr int64_t kLargestPage = 100000;  // EVPUs: some 35 metres

model::SystemModel ParseSystem(const json& value, const std::string& path) {
    // "staves" is allowed in a system object but not read here; ParsePages reads it from the same
    // object.
    ExpectObject(value, path,
                 {"spaceAbove", "height", "topLineDrop", "lastLineRise", "resizePercent", "isResized",
                  "lastStaff", "staffPercent", "staves"});
    model::SystemModel system;
    system.spaceAbove = Int32(Required(value, "spaceAbove", path), Child(path, "spaceAbove"));
    system.height = Int32(Required(value, "height", path), Child(path, "height"));
    system.topLineDrop = Int32(Required(value, "topLineDrop", path), Child(path, "topLineDrop"));
    system.lastLineRise = Int32(Required(value, "lastLineRise", path), Child(path, "lastLineRise"));
    // Unresized, one staff at full size unless the scenario says otherwise.
    system.resizePercent = 100;
    system.isResized = 0;
    system.lastStaff = 1;
    system.staffPercent = 100;
    if (const json* v = Optional(value, "resizePercent"))
        system.resizePercent = Int16(*v, Child(path, "resizePercent"));
    if (const json* v = Optional(value, "isResized")) system.isResized = Int16(*v, Child(path, "isResized"));
    if (const json* v = Optional(value, "lastStaff")) system.lastStaff = Int16(*v, Child(path, "lastStaff"));
    if (const json* v = Optional(value, "staffPercent"))
        system.staffPercent = Int16(*v, Child(path, "staffPercent"));
    return system;
}

PageGeometry ParsePageGeometry(const json& value, const std::string& path) {
    ExpectObject(value, path, {"width", "height", "left", "right", "top", "bottom"});
    // Every length is required and at most kLargestPage; width and height start at 1, margins at
    // 0.
    auto length = [&](const char* key, int64_t least) {
        return static_cast<int32_t>(
            Integer(Required(value, key, path), Child(path, key), least, kLargestPage));
    };
    PageGeometry page;
    page.width = length("width", 1);
    page.height = length("height", 1);
    page.left = length("left", 0);
    page.right = length("right", 0);
    page.top = length("top", 0);
    page.bottom = length("bottom", 0);
    // The margins must leave at least one EVPU: a width of 1000 with left 500 and right 500 fails
    // because 1000 >= 1000, while right 499 passes. The sums stay far below the int32_t limit
    // since each term is at most kLargestPage.
    if (page.left + page.right >= page.width) throw ScenarioError(path, "the margins leave no width");
    if (page.top + page.bottom >= page.height) throw ScenarioError(path, "the margins leave no height");
    return page;
}

// A score's pages, each with its systems and the staves they are drawn with.
void ParsePages(const json& pages, const std::string& pagesPath, ScoreSetup& score) {
    // Called only for its check; the list itself is the pages argument.
    Array(pages, pagesPath);
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string pagePath = Item(pagesPath, p);
        const json& page = pages[p];
        ExpectObject(page, pagePath, {"systems"});
        model::PageModel model;
        std::vector<int> staves;
        // A page without "systems" still adds an empty page and an empty staves list.
        if (const json* systems = Optional(page, "systems")) {
            const std::string systemsPath = Child(pagePath, "systems");
            Array(*systems, systemsPath);
            for (size_t s = 0; s < systems->size(); ++s) {
                const std::string systemPath = Item(systemsPath, s);
                model.systems.push_back(ParseSystem((*systems)[s], systemPath));
                // ParseSystem has already required this entry to be an object, so looking up
                // "staves" in it is valid; an absent or null count gives 1, and a given count must
                // be from 1 to kMostStaves.
                const json* count = Optional((*systems)[s], "staves");
                staves.push_back(
                    count == nullptr
                        ? 1
                        : static_cast<int>(Integer(*count, Child(systemPath, "staves"), 1, kMostStaves)));
            }
        }
        // Both lists grow together, one entry a page, so score.staves[p][s] belongs to
        // score.pages[p].systems[s].
        score.pages.push_back(std::move(model));
        score.staves.push_back(std::move(staves));
    }
}

ScoreSetup ParseScore(const json& value, const std::string& path) {
    // Every member of a score is optional; an empty object gives no pages, no geometry and no
    // unit, part-mode or version records.
    ExpectObject(value, path, {"pages", "page", "unit", "partMode", "hostVersion"});
    ScoreSetup score;
    if (const json* page = Optional(value, "page"))
        score.page = ParsePageGeometry(*page, Child(path, "page"));
    if (const json* pages = Optional(value, "pages")) ParsePages(*pages, Child(path, "pages"), score);
    if (const json* v = Optional(value, "unit")) score.unit = Int16(*v, Child(path, "unit"));
    if (const json* v = Optional(value, "partMode")) score.partMode = Int16(*v, Child(path, "partMode"));
    if (const json* v = Optional(value, "hostVersion"))
        score.hostVersion = Int32(*v, Child(path, "hostVersion"));
    return score;
}

// -------------------------------------------------------------- records

RecordSetup ParseRecord(const json& value, const std::string& path) {
    // The object check is done by hand here because the allowed keys depend on "type", which must
    // be read first.
    if (!value.is_object()) throw ScenarioError(path, "expected an object");
    const std::string typePath = Child(path, "type");
    const std::string& type = String(Required(value, "type", path), typePath);
    RecordSetup record;
    if (type == "textBlock") {
        // Each type has its own set of allowed keys, so, for example, a "sub" on a textBlock is
        // reported as an unknown key.
        ExpectObject(value, path, {"type", "number", "text"});
        record.kind = RecordSetup::TextBlock;
        record.textBlock.number = Int16(Required(value, "number", path), Child(path, "number"));
        record.textBlock.text = Latin1(Required(value, "text", path), Child(path, "text"));
    } else if (type == "textLayout") {
        ExpectObject(value, path, {"type", "number", "sub", "textBlock"});
        record.kind = RecordSetup::TextLayout;
        record.textLayout.number = Int16(Required(value, "number", path), Child(path, "number"));
        record.textLayout.sub = Int16(Required(value, "sub", path), Child(path, "sub"));
        record.textLayout.textBlock = Int16(Required(value, "textBlock", path), Child(path, "textBlock"));
    } else if (type == "pageText") {
        ExpectObject(value, path, {"type", "page", "sub", "textLayout", "hOffset", "vPosition", "flags"});
        record.kind = RecordSetup::PageText;
        PageTextSetup& pageText = record.pageText;
        pageText.page = Int16(Required(value, "page", path), Child(path, "page"));
        pageText.sub = Int16(Required(value, "sub", path), Child(path, "sub"));
        pageText.textLayout = Int16(Required(value, "textLayout", path), Child(path, "textLayout"));
        if (const json* v = Optional(value, "hOffset")) pageText.hOffset = Int16(*v, Child(path, "hOffset"));
        if (const json* v = Optional(value, "vPosition"))
            pageText.vPosition = Int16(*v, Child(path, "vPosition"));
        if (const json* v = Optional(value, "flags")) pageText.flags = Int16(*v, Child(path, "flags"));
    } else {
        // An unknown type is reported at the "type" member's own path.
        throw ScenarioError(typePath, "expected \"textBlock\", \"textLayout\" or \"pageText\"");
    }
    return record;
}

// The tag and key a record is stored under, to catch two records given one place.
std::pair<uint32_t, model::Key> StoreKey(const RecordSetup& record) {
    // A text block is keyed by its number with 0 as the second part. Tags keep kinds apart, so a
    // textBlock 1 and a textLayout 1/0 do not clash.
    switch (record.kind) {
        case RecordSetup::TextBlock: return {kTextBlockTag, {record.textBlock.number, 0}};
        case RecordSetup::TextLayout:
            return {kTextLayoutTag, {record.textLayout.number, record.textLayout.sub}};
        case RecordSetup::PageText: return {kPageTextTag, {record.pageText.page, record.pageText.sub}};
    }
    // Only reached for a kind outside the enum.
    return {0, {}};
}

std::vector<RecordSetup> ParseRecords(const json& value, const std::string& path) {
    Array(value, path);
    std::vector<RecordSetup> records;
    std::map<std::pair<uint32_t, model::Key>, size_t> seen;
    for (size_t i = 0; i < value.size(); ++i) {
        RecordSetup record = ParseRecord(value[i], Item(path, i));
        // The map keeps the index where each key was first seen, so the error names the earlier
        // entry, for example "records[3]: same record key as records[1]".
        const auto [it, fresh] = seen.emplace(StoreKey(record), i);
        if (!fresh) {
            throw ScenarioError(Item(path, i), "same record key as " + Item(path, it->second));
        }
        records.push_back(std::move(record));
    }
    return records;
}

// -------------------------------------------------------------- helper and host

std::set<int> IntegerSet(const json& value, const std::string& path) {
    // Each entry must fit in int16_t; a repeated number is merged by the set with no error.
    Array(value, path);
    std::set<int> numbers;
    for (size_t i = 0; i < value.size(); ++i) numbers.insert(Int16(value[i], Item(path, i)));
    return numbers;
}

HelperSetup ParseHelper(const json& value, const std::string& path) {
    ExpectObject(value, path,
                 {"present", "loadedByHost", "initByFinale", "version", "handshake", "missing",
                  "failSystemRangeOnPage", "failLayoutInfo"});
    // Every field left unset keeps its optional empty, so the simulation's default applies to it.
    HelperSetup helper;
    if (const json* v = Optional(value, "present")) helper.present = Boolean(*v, Child(path, "present"));
    if (const json* v = Optional(value, "loadedByHost"))
        helper.loadedByHost = Boolean(*v, Child(path, "loadedByHost"));
    if (const json* v = Optional(value, "initByFinale"))
        helper.initByFinale = Int32(*v, Child(path, "initByFinale"));
    if (const json* v = Optional(value, "version")) helper.version = Int32(*v, Child(path, "version"));
    if (const json* v = Optional(value, "handshake")) helper.handshake = Int32(*v, Child(path, "handshake"));
    if (const json* v = Optional(value, "missing")) {
        const std::string missingPath = Child(path, "missing");
        Array(*v, missingPath);
        for (size_t i = 0; i < v->size(); ++i) {
            const std::string& name = String((*v)[i], Item(missingPath, i));
            // Only names listed in model::kEntryNames are accepted; a repeated name is merged by
            // the set.
            const bool known = std::any_of(std::begin(model::kEntryNames), std::end(model::kEntryNames),
                                           [&](const char* entry) { return name == entry; });
            if (!known)
                throw ScenarioError(Item(missingPath, i),
                                    "not an entry name of the helper: \"" + name + "\"");
            helper.missing.insert(name);
        }
    }
    if (const json* v = Optional(value, "failSystemRangeOnPage")) {
        helper.failSystemRangeOnPage = IntegerSet(*v, Child(path, "failSystemRangeOnPage"));
    }
    if (const json* v = Optional(value, "failLayoutInfo")) {
        helper.failLayoutInfo = IntegerSet(*v, Child(path, "failLayoutInfo"));
    }
    return helper;
}

std::vector<CreateRefusal> ParseHost(const json& value, const std::string& path) {
    ExpectObject(value, path, {"refuseCreate"});
    std::vector<CreateRefusal> refusals;
    const json* list = Optional(value, "refuseCreate");
    // With no "refuseCreate", or one given as null, the host refuses nothing.
    if (!list) return refusals;
    const std::string listPath = Child(path, "refuseCreate");
    Array(*list, listPath);
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string itemPath = Item(listPath, i);
        const json& item = (*list)[i];
        ExpectObject(item, itemPath, {"type", "nth"});
        const std::string typePath = Child(itemPath, "type");
        const std::string& type = String(Required(item, "type", itemPath), typePath);
        CreateRefusal refusal;
        if (type == "textBlock") {
            refusal.tag = kTextBlockTag;
        } else if (type == "textLayout") {
            refusal.tag = kTextLayoutTag;
        } else if (type == "pageText") {
            refusal.tag = kPageTextTag;
        } else {
            throw ScenarioError(typePath, "expected \"textBlock\", \"textLayout\" or \"pageText\"");
        }
        // nth counts from 1, so the first creation of a tag is refused with nth 1; 0 or a negative
        // value is refused here.
        refusal.nth = static_cast<int>(Integer(Required(item, "nth", itemPath), Child(itemPath, "nth"), 1,
                                               std::numeric_limits<int32_t>::max()));
        refusals.push_back(refusal);
    }
    return refusals;
}

// -------------------------------------------------------------- invocations

constexpr int64_t kMostKeyPresses = 100;

// ["key", NAME] or ["key", NAME, TIMES]: one key (or chord) pressed TIMES times.
void ParseKeyAction(const json& value, const std::string& path, DialogAction& action) {
    // The action is the whole list, verb included, so two elements mean just a name and three also
    // give a count.
    if (value.size() != 2 && value.size() != 3) {
        throw ScenarioError(path, "\"key\" takes a key name and, optionally, how many presses");
    }
    action.kind = DialogAction::Key;
    action.keyName = String(value[1], Item(path, 1));
    // An unknown name is reported together with the list of names that KeyFromName accepts.
    const std::optional<model::KeyPress> key = KeyFromName(action.keyName);
    if (!key) throw ScenarioError(Item(path, 1), std::string("expected a key: ") + KeyNamesList());
    action.key = *key;
    // Without a count, times keeps its default of 1; a count must be from 1 to kMostKeyPresses.
    if (value.size() == 3)
        action.times = static_cast<int32_t>(Integer(value[2], Item(path, 2), 1, kMostKeyPresses));
}

// ["keys", TEXT]: TEXT typed on the keyboard, a key press a character.
void ParseKeysAction(const json& value, const std::string& path, DialogAction& action) {
    if (value.size() != 2) throw ScenarioError(path, "\"keys\" takes 1 value after it");
    action.kind = DialogAction::Keys;
    action.text = String(value[1], Item(path, 1));
    for (char c : action.text) {
        // Whether char is signed or not, every byte of a multi-byte UTF-8 character is either
        // below ' ' or above '~', so any non-ASCII character is refused here, as are control
        // characters.
        if (c < ' ' || c > '~') {
            throw ScenarioError(Item(path, 1),
                                "typed keys are printable ASCII characters; press other keys with \"key\"");
        }
    }
}

DialogAction ParseDialogAction(const json& value, const std::string& path) {
    static const char kShapes[] =
        "expected [\"click\", ID], [\"select\", ID, INDEX], [\"type\", ID, TEXT], [\"spin\", ID, "
        "\"up\"|\"down\"], [\"key\", NAME] or [\"keys\", TEXT]";
    // A list with at least a verb and one value, its verb a string; anything else gets the full
    // list of shapes.
    if (!value.is_array() || value.size() < 2 || !value[0].is_string()) throw ScenarioError(path, kShapes);
    DialogAction action;
    action.path = path;
    const std::string& verb = value[0].get_ref<const std::string&>();
    // "key" and "keys" are handled before the length check below because their lengths follow
    // their own rules.
    if (verb == "key") {
        ParseKeyAction(value, path, action);
        return action;
    }
    if (verb == "keys") {
        ParseKeysAction(value, path, action);
        return action;
    }
    // "click" takes only the control (two elements); "select", "type" and "spin" also take one
    // value (three).
    const size_t arguments = verb == "click" ? 2 : 3;
    if (verb != "click" && verb != "select" && verb != "type" && verb != "spin") {
        // An unknown verb is reported at the verb's own path, element 0.
        throw ScenarioError(Item(path, 0), kShapes);
    }
    if (value.size() != arguments) {
        // For example, ["select", 5] gives "\"select\" takes 2 values after it".
        throw ScenarioError(path, "\"" + verb + "\" takes " + std::to_string(arguments - 1) +
                                      (arguments == 2 ? " value" : " values") + " after it");
    }
    action.control = Int32(value[1], Item(path, 1));
    if (verb == "click") {
        action.kind = DialogAction::Click;
    } else if (verb == "select") {
        action.kind = DialogAction::Select;
        // The index is read as any int32_t value here.
        action.index = Int32(value[2], Item(path, 2));
    } else if (verb == "type") {
        action.kind = DialogAction::Type;
        // Typed text is Latin-1 and may hold any of its characters, unlike the printable ASCII of
        // "keys".
        action.text = Latin1(value[2], Item(path, 2));
    } else {
        action.kind = DialogAction::Spin;
        const std::string& arrow = String(value[2], Item(path, 2));
        // Any other word, including a differently cased "Up", is refused.
        if (arrow != "up" && arrow != "down")
            throw ScenarioError(Item(path, 2), "expected \"up\" or \"down\"");
        action.up = arrow == "up";
    }
    return action;
}

std::vector<DialogAction> ParseDialogActions(const json& value, const std::string& path) {
    Array(value, path);
    std::vector<DialogAction> actions;
    for (size_t i = 0; i < value.size(); ++i) actions.push_back(ParseDialogAction(value[i], Item(path, i)));
    return actions;
}

UiStep ParseStep(const json& value, const std::string& path) {
    if (!value.is_object()) throw ScenarioError(path, "expected an object");
    UiStep step;
    // contains sees a key even when its value is null, so a step giving both keys, one of them
    // null, is still refused as ambiguous.
    const bool isDialog = value.contains("dialog");
    const bool isMessageBox = value.contains("messageBox");
    // Equal flags mean either both keys or neither, and both are refused with the same message.
    if (isDialog == isMessageBox) {
        throw ScenarioError(path,
                            "expected either {\"dialog\":ID,\"actions\":[...]} or {\"messageBox\":ANSWER}");
    }
    if (isDialog) {
        ExpectObject(value, path, {"dialog", "actions"});
        step.kind = UiStep::Dialog;
        // contains has just confirmed the key, so indexing the const object is valid; a null or
        // non-integer template fails in Int32.
        step.dialog = Int32(value["dialog"], Child(path, "dialog"));
        // A dialog step without "actions" performs none, and the dialog is left to run with no
        // user input.
        if (const json* actions = Optional(value, "actions")) {
            step.actions = ParseDialogActions(*actions, Child(path, "actions"));
        }
        return step;
    }
    ExpectObject(value, path, {"messageBox"});
    step.kind = UiStep::MessageBox;
    const std::string answerPath = Child(path, "messageBox");
    const std::string& answer = String(value["messageBox"], answerPath);
    // The scenario's answer words map to the standard Windows dialog result codes.
    static const std::map<std::string, int> answers = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
    const auto it = answers.find(answer);
    if (it == answers.end())
        throw ScenarioError(answerPath, "expected \"ok\", \"yes\", \"no\" or \"cancel\"");
    step.answer = it->second;
    return step;
}

Start ParseStart(const json& value, const std::string& path) {
    const std::string& start = String(value, path);
    // Names are matched against StartName, so the accepted names are the same ones that function
    // returns.
    for (Start each : {Start::Call, Start::MenuKeyboard, Start::MenuMouse, Start::OtherProgram}) {
        if (start == StartName(each)) return each;
    }
    throw ScenarioError(path, "expected \"call\", \"menuKeyboard\", \"menuMouse\" or \"otherProgram\"");
}

Invocation ParseInvocation(const json& value, const std::string& path) {
    // Every member is optional: an empty object is a call straight from the host with no modifier
    // keys, no expected UI and an unchanged score.
    ExpectObject(value, path, {"name", "ctrl", "shift", "ui", "start", "score"});
    Invocation invocation;
    if (const json* v = Optional(value, "start")) invocation.start = ParseStart(*v, Child(path, "start"));
    if (const json* v = Optional(value, "name")) invocation.name = Latin1(*v, Child(path, "name"));
    if (const json* v = Optional(value, "ctrl")) invocation.ctrl = Boolean(*v, Child(path, "ctrl"));
    if (const json* v = Optional(value, "shift")) invocation.shift = Boolean(*v, Child(path, "shift"));
    // A reflowed score follows the same rules as the top-level one, including the page geometry
    // and staves checks.
    if (const json* v = Optional(value, "score")) invocation.score = ParseScore(*v, Child(path, "score"));
    if (const json* v = Optional(value, "ui")) {
        const std::string uiPath = Child(path, "ui");
        Array(*v, uiPath);
        for (size_t i = 0; i < v->size(); ++i) invocation.ui.push_back(ParseStep((*v)[i], Item(uiPath, i)));
    }
    return invocation;
}

// -------------------------------------------------------------- menu command publisher

constexpr int64_t kMostDocumentWindows = 100;
constexpr int64_t kMostMessagesBefore = 1000;

// Menus nest: an item with "items" opens a submenu parsed by the same function, and an empty
// "items" list still marks it as opening one; text and id are optional on any item.
std::vector<model::MenuItem> ParseMenuItems(const json& value, const std::string& path) {
    Array(value, path);
    std::vector<model::MenuItem> items;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string itemPath = Item(path, i);
        const json& item = value[i];
        ExpectObject(item, itemPath, {"text", "id", "items"});
        model::MenuItem parsed;
        if (const json* v = Optional(item, "text")) parsed.text = Latin1(*v, Child(itemPath, "text"));
        if (const json* v = Optional(item, "id"))
            parsed.id = static_cast<uint32_t>(Int32(*v, Child(itemPath, "id")));
        if (const json* v = Optional(item, "items")) {
            parsed.opensSubmenu = true;
            parsed.items = ParseMenuItems(*v, Child(itemPath, "items"));
        }
        items.push_back(std::move(parsed));
    }
    return items;
}

std::vector<ExistingBlock> ParseExistingBlocks(const json& value, const std::string& path) {
    Array(value, path);
    std::vector<ExistingBlock> blocks;
    // Block names are compared exactly as given, letter case included; the map keeps the first
    // index to name it in the error.
    std::map<std::string, size_t> seen;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string itemPath = Item(path, i);
        const json& item = value[i];
        ExpectObject(item, itemPath, {"name", "hex"});
        ExistingBlock block;
        block.name = Latin1(Required(item, "name", itemPath), Child(itemPath, "name"));
        // Only a block with a name is accepted.
        if (block.name.empty()) throw ScenarioError(Child(itemPath, "name"), "a block's name is not empty");
        block.bytes = Hex(Required(item, "hex", itemPath), Child(itemPath, "hex"));
        // An empty hex string passes Hex, so at least one byte is required here.
        if (block.bytes.empty())
            throw ScenarioError(Child(itemPath, "hex"), "a block holds at least one byte");
        const auto [it, fresh] = seen.emplace(block.name, i);
        if (!fresh) throw ScenarioError(itemPath, "same name as " + Item(path, it->second));
        blocks.push_back(std::move(block));
    }
    return blocks;
}

void ParseSystemRefusals(const json& value, const std::string& path, PublisherSetup& setup) {
    Array(value, path);
    // Each word maps to the PublisherSetup flag it sets, through a pointer to member.
    const std::map<std::string, bool PublisherSetup::*> refusals = {
        {"windowThread", &PublisherSetup::noWindowThread},
        {"openProcess", &PublisherSetup::refuseOpenProcess},
        {"hook", &PublisherSetup::refuseHook},
        {"mapping", &PublisherSetup::refuseMapping},
        {"view", &PublisherSetup::refuseView},
    };
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string& name = String(value[i], Item(path, i));
        const auto it = refusals.find(name);
        if (it == refusals.end()) {
            throw ScenarioError(
                Item(path, i),
                "expected \"windowThread\", \"openProcess\", \"hook\", \"mapping\" or \"view\"");
        }
        // Sets the chosen flag; a word given twice just sets it again.
        setup.*(it->second) = true;
    }
}

// The top-level keys of the publisher's world.
PublisherSetup ParsePublisherKeys(const json& document) {
    // These keys are read straight from the top-level document, so their paths carry no prefix,
    // such as "menuBar[0].text".
    PublisherSetup setup;
    if (const json* v = Optional(document, "menuBar")) setup.menuBar = ParseMenuItems(*v, "menuBar");
    if (const json* v = Optional(document, "documentWindows"))
        setup.documentWindows = static_cast<int>(Integer(*v, "documentWindows", 0, kMostDocumentWindows));
    if (const json* v = Optional(document, "messagesBefore"))
        setup.messagesBefore = static_cast<int>(Integer(*v, "messagesBefore", 0, kMostMessagesBefore));
    if (const json* v = Optional(document, "existingBlocks"))
        setup.existingBlocks = ParseExistingBlocks(*v, "existingBlocks");
    if (const json* v = Optional(document, "systemRefuses")) ParseSystemRefusals(*v, "systemRefuses", setup);
    return setup;
}

// -------------------------------------------------------------- the host's life

constexpr int64_t kMostInitCalls = 3;

constexpr size_t kMostBytesInAPart = 255;     // a name in the Unix file system under Wine
constexpr size_t kMostBytesInAFolder = 2000;  // the whole, well within the Unix path's 4096
// Characters Windows refuses in a file name; the backslash is missing because it separates the
// names.
constexpr char kForbiddenInAName[] = "<>:\"/|?*";

// A folder under the host's own folder: names joined by backslashes, each a
// name Windows keeps as it is given.
std::string Folder(const json& value, const std::string& path) {
    const std::string& folder = String(value, path);
    // An empty text would name the host's own folder, so a folder is required.
    if (folder.empty()) throw ScenarioError(path, "expected a folder, not an empty text");
    if (folder.size() > kMostBytesInAFolder)
        throw ScenarioError(path, "longer than " + std::to_string(kMostBytesInAFolder) + " bytes of UTF-8");
    size_t start = 0;
    // The loop runs while start <= size, so a text ending in a backslash yields one more, empty,
    // name and is refused; for "Plug-ins\\" the names are "Plug-ins" and "".
    while (start <= folder.size()) {
        // find returns npos after the last backslash, and the min turns that into the text's end.
        const size_t end = std::min(folder.find('\\', start), folder.size());
        const std::string part = folder.substr(start, end - start);
        if (part.empty())
            throw ScenarioError(path, "an empty name (a backslash at either end, or two together)");
        if (part == "." || part == "..")
            throw ScenarioError(path, "\"" + part + "\": the folder lies under the host's own, by its names");
        if (part.size() > kMostBytesInAPart)
            throw ScenarioError(path, "a name longer than " + std::to_string(kMostBytesInAPart) +
                                          " bytes of UTF-8, more than the file system takes");
        for (const char c : part) {
            // Bytes of 0x80 and above, which are parts of UTF-8 characters, are allowed; only
            // control characters and the listed ASCII characters fail.
            if (static_cast<unsigned char>(c) < 0x20 || std::strchr(kForbiddenInAName, c) != nullptr) {
                char shown[64];
                // The offending byte is printed as a code point: a tab gives "character U+0009 is
                // not allowed in a file name".
                std::snprintf(shown, sizeof shown, "character U+%04X is not allowed in a file name",
                              static_cast<unsigned>(static_cast<unsigned char>(c)));
                throw ScenarioError(path, shown);
            }
        }
        // For example "Notes." is refused because Windows would keep it as "Notes".
        if (part.back() == ' ' || part.back() == '.')
            throw ScenarioError(path, "\"" + part + "\" ends in a space or a period, which Windows drops");
        start = end + 1;
    }
    return folder;
}

std::vector<PlantedPlace> ParsePlanted(const json& value, const std::string& path,
                                       const std::string& pluginFolder) {
    Array(value, path);
    std::vector<PlantedPlace> places;
    for (size_t i = 0; i < value.size(); ++i) {
        const std::string where = Item(path, i);
        PlantedPlace place;
        // An object names a folder under the host's own; a string must be one of the two fixed
        // places.
        if (value[i].is_object()) {
            ExpectObject(value[i], where, {"folder"});
            place.kind = PlantedPlace::Folder;
            place.folder = Folder(Required(value[i], "folder", where), Child(where, "folder"));
            // Compared lower-cased with the plug-in folder; ParseScenario parses pluginFolder
            // before this list so that the check uses the scenario's own value.
            if (model::Lower(place.folder) == model::Lower(pluginFolder))
                throw ScenarioError(Child(where, "folder"),
                                    "the plug-in folder holds the helper, not another");
        } else {
            const std::string& name = String(value[i], where);
            if (name == "path") {
                place.kind = PlantedPlace::Path;
            } else if (name != "currentFolder") {
                throw ScenarioError(where, "expected \"currentFolder\", \"path\" or {\"folder\": NAME}");
            }
        }
        // For the two fixed places the folder is empty, so "path" given twice clashes; folders
        // clash when their names match as model::Lower folds them.
        const bool twice = std::any_of(places.begin(), places.end(), [&](const PlantedPlace& other) {
            return other.kind == place.kind && model::Lower(other.folder) == model::Lower(place.folder);
        });
        if (twice) throw ScenarioError(where, "each place holds one library");
        places.push_back(place);
    }
    return places;
}

uint32_t CodePage(const json& value, const std::string& path) {
    // The number must first be a 16-bit value, and then only 1252 or 1251 are accepted.
    const int64_t codePage = Integer(value, path, 0, 0xFFFF);
    if (codePage != 1252 && codePage != 1251)
        throw ScenarioError(path, "expected 1252 or 1251 (the ANSI code pages both runners know)");
    return static_cast<uint32_t>(codePage);
}

// Both counts default to 0, and an empty object still counts as set: the driver then has the host
// run on after the unload and sends zero messages.
AfterUnload ParseAfterUnload(const json& value, const std::string& path) {
    ExpectObject(value, path, {"messages", "documentWindows"});
    AfterUnload after;
    if (const json* v = Optional(value, "messages"))
        after.messages = static_cast<int>(Integer(*v, Child(path, "messages"), 0, kMostMessagesBefore));
    if (const json* v = Optional(value, "documentWindows"))
        after.documentWindows =
            static_cast<int>(Integer(*v, Child(path, "documentWindows"), 0, kMostDocumentWindows));
    return after;
}

}  // namespace

std::string PlantedPlaceName(const PlantedPlace& place) {
    switch (place.kind) {
        // This function returns the same words ParsePlanted accepts, and for a folder the name as
        // the scenario gave it.
        case PlantedPlace::Path: return "path";
        case PlantedPlace::Folder: return place.folder;
        case PlantedPlace::CurrentFolder: break;
    }
    // Reached for CurrentFolder, the only case that breaks out of the switch.
    return "currentFolder";
}

Scenario ParseScenario(const json& document) {
    // Reported with an empty path, so ReadScenario prints no path before the message.
    if (!document.is_object()) throw ScenarioError("", "expected a JSON object at the top level");
    // The list includes the publisher's keys, which ParsePublisherKeys reads at the end.
    ExpectObject(document, "", {"description",   "versionValue",    "initCount",      "registry",
                                "score",         "records",         "helper",         "plantedLibraries",
                                "host",          "invocations",     "terminate",      "afterUnload",
                                "menuBar",       "documentWindows", "messagesBefore", "existingBlocks",
                                "systemRefuses", "pluginFolder",    "codePage",       "registryLocked"});
    Scenario scenario;
    // Kept only to describe the scenario; it does not affect the run.
    if (const json* v = Optional(document, "description")) scenario.description = String(*v, "description");
    if (const json* v = Optional(document, "versionValue")) scenario.versionValue = Int32(*v, "versionValue");
    // initCount ranges from 1 to kMostInitCalls; without it the struct's default of 1 applies.
    if (const json* v = Optional(document, "initCount"))
        scenario.initCount = static_cast<int>(Integer(*v, "initCount", 1, kMostInitCalls));
    // Must come before plantedLibraries, whose folders are compared with this one.
    if (const json* v = Optional(document, "pluginFolder"))
        scenario.pluginFolder = Folder(*v, "pluginFolder");
    if (const json* v = Optional(document, "codePage")) scenario.codePage = CodePage(*v, "codePage");
    if (const json* v = Optional(document, "plantedLibraries"))
        scenario.planted = ParsePlanted(*v, "plantedLibraries", scenario.pluginFolder);
    if (const json* v = Optional(document, "afterUnload"))
        scenario.afterUnload = ParseAfterUnload(*v, "afterUnload");
    // Omitting "registry" or giving null means no key at all; an empty object creates the key with
    // no values.
    if (const json* v = Optional(document, "registry")) scenario.registry = ParseRegistry(*v, "registry");
    if (const json* v = Optional(document, "registryLocked")) {
        scenario.registryLocked = Boolean(*v, "registryLocked");
        // Only true needs the key; false is accepted with or without a registry.
        if (scenario.registryLocked && !scenario.registry)
            throw ScenarioError("registryLocked",
                                "a key that is not there cannot be locked: give registry too");
    }
    if (const json* v = Optional(document, "score")) scenario.score = ParseScore(*v, "score");
    if (const json* v = Optional(document, "records")) scenario.records = ParseRecords(*v, "records");
    if (const json* v = Optional(document, "helper")) scenario.helper = ParseHelper(*v, "helper");
    if (const json* v = Optional(document, "host")) scenario.refuseCreate = ParseHost(*v, "host");
    if (const json* v = Optional(document, "invocations")) {
        Array(*v, "invocations");
        for (size_t i = 0; i < v->size(); ++i) {
            scenario.invocations.push_back(ParseInvocation((*v)[i], Item("invocations", i)));
        }
    }
    // Without this key the host terminates the module, since the default is true.
    if (const json* v = Optional(document, "terminate")) scenario.terminate = Boolean(*v, "terminate");
    // Read from the whole document, as the publisher's keys sit at the top level beside the
    // others.
    scenario.publisher = ParsePublisherKeys(document);
    return scenario;
}

}  // namespace scenario
