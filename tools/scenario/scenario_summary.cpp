/*
 * Turns a scenario and the JSON result of its run into a plain-text report for a reader. Summarize
 * writes the sections in a fixed order: score, libraries, entry-point answers, each invocation
 * with the UI it showed, dividers the run left, termination, registry values, published block and
 * the simulation's breaches. Each helper reads one part of the result JSON and writes to the one
 * shared stream. Several compare the result with the scenario's own setup to tell what the run
 * created or changed. The result must carry the keys these helpers read, and its invocations are
 * matched by index with the scenario's invocations.
 */
#include "scenario_summary.h"

#include <cstring>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "dialogs/confirm_dialog.h"
#include "dialogs/options_dialog.h"
#include "hex.h"
#include "latin1.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"
#include "sim/sim.h"

namespace scenario {

namespace {

using nlohmann::ordered_json;

// Any id other than the two known dialog ids falls back to the plain word "dialog".
std::string DialogName(int64_t id) {
    if (id == kOptionsDialogId) return "options dialog";
    if (id == kConfirmDialogId) return "final-layout confirmation";
    return "dialog";
}

// Casting to unsigned and masking keeps only the low 32 bits, so a negative answer prints eight
// digits rather than sixteen: -1 becomes "0xffffffff", since std::hex writes lowercase digits.
std::string Hex32(int64_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << std::setw(8) << std::setfill('0')
        << (static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    return out.str();
}

// A multi-line text, each further non-empty line indented under the first.
std::string Indented(const std::string& text, const std::string& indent) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // The indent goes after a newline only when the next character is not another newline, so
        // blank lines stay empty and a trailing newline gets no indent: "a\nb" with indent "  "
        // becomes "a\n  b".
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] != '\n') out += indent;
    }
    return out;
}

// The button a user's closing of the dialog presses.
std::string ClosingButton(int64_t id) {
    // The simulation decides which command closing this dialog sends; only IDCANCEL and IDNO get a
    // button name, any other command is shown by its number.
    const int32_t command = sim::ClosingCommand(static_cast<int32_t>(id));
    if (command == IDCANCEL) return "Cancel";
    if (command == IDNO) return "No";
    return "command " + std::to_string(command);
}

// "3 pages, 5 systems", and on the lines after it the systems of each page.
void SummarizePages(const std::vector<model::PageModel>& pages, const std::string& extra,
                    const std::string& indent, std::ostream& out) {
    size_t systems = 0;
    for (const auto& page : pages) systems += page.systems.size();
    // Systems are numbered on across pages from 1: pages with 2, 3 and 0 systems give "3 pages, 5
    // systems", then "page 1: systems 1-2", "page 2: systems 3-5", "page 3: no system".
    out << pages.size() << (pages.size() == 1 ? " page, " : " pages, ") << systems
        << (systems == 1 ? " system" : " systems") << extra << "\n";
    size_t first = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        const size_t count = pages[p].systems.size();
        out << indent << "page " << p + 1 << ": ";
        // An empty page does not advance the running system number, so the next page's systems
        // continue from where the last non-empty page ended.
        if (count == 0) {
            out << "no system\n";
            continue;
        }
        out << (count == 1 ? "system " : "systems ") << first;
        // A range is written only for two or more systems; a page with one system shows just its
        // number, as in "system 3".
        if (count > 1) out << "-" << first + count - 1;
        out << "\n";
        first += count;
    }
}

void SummarizeScore(const Scenario& scenario, std::ostream& out) {
    out << "Score: ";
    // The part mode is optional in the scenario and is appended to the header line only when it is
    // set.
    const std::string partMode =
        scenario.score.partMode ? ", part mode " + std::to_string(*scenario.score.partMode) : "";
    SummarizePages(scenario.score.pages, partMode, "  ", out);
}

// A control as the user knows it: its caption without the & of its
// shortcut, or its id.
std::string ControlName(int64_t dialog, int64_t id) {
    // With no template for the dialog, or no control with this id in it, the name falls through to
    // "control N".
    const sim::DialogTemplate* found = sim::FindDialogTemplate(static_cast<int32_t>(dialog));
    if (found != nullptr) {
        for (const sim::ControlTemplate& control : found->controls) {
            if (control.id != id) continue;
            // A control without a caption is named by its window class with its id, so an EDIT
            // with id 1003 shows as "field 1003"; a class not in the table gives "control N".
            if (control.text.empty()) {
                static const std::map<std::string, std::string> kinds = {{"LISTBOX", "list "},
                                                                         {"EDIT", "field "},
                                                                         {"COMBOBOX", "combo box "},
                                                                         {"msctls_updown32", "up-down "}};
                const auto kind = kinds.find(control.className);
                return (kind == kinds.end() ? "control " : kind->second) + std::to_string(id);
            }
            std::string caption;
            // Every & is dropped, so "&Replace" reads "Replace"; captions are held as Latin-1 and
            // converted to UTF-8 for the report.
            for (char c : control.text) {
                if (c != '&') caption += c;
            }
            return "\"" + Utf8FromLatin1(caption) + "\" (" + std::to_string(id) + ")";
        }
    }
    return "control " + std::to_string(id);
}

// Keys go to the control that has the focus, which the summary does not
// know: it tells the keys.
void SummarizeKeys(const ordered_json& action, std::ostream& out) {
    // A "keys" action carries the typed text at index 1; a "key" action carries a key name there
    // and, optionally, a repeat count at index 2.
    if (action[0].get<std::string>() == "keys") {
        out << "types \"" << action[1].get<std::string>() << "\" on the keyboard";
        return;
    }
    out << "presses " << action[1].get<std::string>();
    if (action.size() > 2) out << " " << action[2].get<int64_t>() << " times";
}

void SummarizeActions(int64_t dialog, const ordered_json& actions, std::ostream& out) {
    for (const auto& item : actions) {
        // Each item wraps the scripted action as an array: the verb first, then the control id,
        // then the verb's own argument.
        const ordered_json& action = item["action"];
        const std::string verb = action[0].get<std::string>();
        out << "      the user ";
        // Key actions carry no control id at index 1, so they are handled and finished before the
        // id is read.
        if (verb == "key" || verb == "keys") {
            SummarizeKeys(action, out);
            if (item.value("refused", false))
                out << ", but cannot: the letter's control is disabled or the dialog is closed";
            out << "\n";
            continue;
        }
        const int64_t id = action[1].get<int64_t>();
        if (verb == "click") {
            out << "clicks " << ControlName(dialog, id);
        } else if (verb == "select") {
            out << "selects entry " << action[2].get<int64_t>() << " of " << ControlName(dialog, id);
        } else if (verb == "type") {
            out << "types \"" << action[2].get<std::string>() << "\" into " << ControlName(dialog, id);
        } else {
            out << "clicks the " << action[2].get<std::string>() << " arrow of " << ControlName(dialog, id);
        }
        // A missing "refused" key counts as false, so only actions the simulation marked refused
        // get the note.
        if (item.value("refused", false)) out << ", but cannot: it is disabled or the dialog is closed";
        out << "\n";
    }
}

void SummarizeUi(const ordered_json& ui, std::ostream& out) {
    // An empty list prints the note and the loop below then writes nothing.
    if (ui.empty()) out << "    the user saw nothing\n";
    for (const auto& event : ui) {
        const bool unscripted = event.value("unscripted", false);
        // An event without a "dialog" key is read as a message box, so every event must be one or
        // the other.
        if (event.contains("dialog")) {
            const int64_t id = event["dialog"].get<int64_t>();
            out << "    " << DialogName(id) << " (" << id << ")";
            // An unforeseen dialog is reported as such even when it was also left open; both cases
            // name the button the simulation's closing command maps to.
            if (unscripted) {
                out << ", not foreseen: closed as a user would (" << ClosingButton(id) << ")";
            } else if (event.value("leftOpen", false)) {
                out << ", left open: closed as a user would (" << ClosingButton(id) << ")";
            }
            out << "\n";
            if (event.contains("actions")) SummarizeActions(id, event["actions"], out);
        } else {
            const auto& box = event["messageBox"];
            const std::string caption = box["caption"].get<std::string>();
            out << "    message box \"" << caption << "\" (style " << Hex32(box["style"].get<int64_t>())
                << ")";
            if (unscripted) out << ", not foreseen: closed as a user would";
            // Later lines of the message text are indented to sit under its first line, which
            // starts after six spaces.
            out << ":\n      " << Indented(box["text"].get<std::string>(), "      ") << "\n";
        }
    }
}

// How the command was started, when not by the host's call.
void SummarizeStart(const ordered_json& invocation, std::ostream& out) {
    // Without a "start" key the host's own call started the command and nothing is added.
    if (!invocation.contains("start")) return;
    const std::string start = invocation["start"].get<std::string>();
    if (start == "menuKeyboard") out << ", picked from the menu with the keyboard";
    if (start == "menuMouse") out << ", picked from the menu with the mouse";
    // Both menu starts also return here, since neither is "otherProgram".
    if (start != "otherProgram") return;
    const ordered_json& other = invocation["otherProgram"];
    out << ", started by another program, which ";
    // A null menuId means the other program found no identifier; "posted" is read only when it did
    // find one.
    if (other["menuId"].is_null()) {
        out << "found no identifier";
    } else {
        out << "read " << other["menuId"].get<int64_t>();
        out << (other["posted"].get<bool>() ? " and posted it" : " and posted nothing");
    }
}

void SummarizeInvocations(const Scenario& scenario, const ordered_json& result, std::ostream& out) {
    const auto& invocations = result["invocations"];
    if (invocations.empty()) out << "The command was not invoked.\n";
    // Each result invocation is paired by index with the scenario's invocation, so the result must
    // not list more invocations than the scenario.
    for (size_t i = 0; i < invocations.size(); ++i) {
        const Invocation& invocation = scenario.invocations[i];
        out << "Invocation " << i + 1;
        if (invocation.ctrl && invocation.shift) {
            out << " with Ctrl+Shift held";
        } else if (invocation.ctrl) {
            out << " with Ctrl held";
        } else if (invocation.shift) {
            out << " with Shift held";
        }
        if (!invocation.name.empty()) out << " (" << Utf8FromLatin1(invocation.name) << ")";
        SummarizeStart(invocations[i], out);
        // A null result means the command never ran for this invocation, which is told apart from
        // any number it returned.
        if (invocations[i]["result"].is_null()) {
            out << ": the command did not run\n";
        } else {
            out << ": result " << invocations[i]["result"].get<int64_t>() << "\n";
        }
        // A score on the invocation means the layout was changed just before it, and its pages are
        // listed with a deeper indent.
        if (invocation.score) {
            out << "    the layout changed before it: ";
            SummarizePages(invocation.score->pages, "", "      ", out);
        }
        SummarizeUi(invocations[i]["ui"], out);
        // The count appears only when the result records scripted steps that were never consumed.
        if (invocations[i].contains("unusedSteps")) {
            out << "    " << invocations[i]["unusedSteps"].get<int64_t>() << " scripted step(s) never came\n";
        }
    }
}

// The font size a page text's divider shows: the ^size(N) of the text block
// its layout lays out, or "" when the chain does not lead to one.
std::string DividerSize(const ordered_json& records, const ordered_json& pageText) {
    // -1 marks no matching layout; when several layouts share the number, the last one wins.
    int64_t block = -1;
    for (const auto& layout : records["textLayouts"]) {
        if (layout["number"] == pageText["textLayout"]) block = layout["textBlock"].get<int64_t>();
    }
    for (const auto& text : records["textBlocks"]) {
        // Only the first text block with the block number is read: the function returns from
        // inside the loop whichever way that block turns out.
        if (text["number"].get<int64_t>() != block) continue;
        const std::string body = text["text"].get<std::string>();
        const size_t at = body.find("^size(");
        if (at == std::string::npos) return "";
        const size_t end = body.find(')', at);
        if (end == std::string::npos) return "";
        // "^size(14)Text" gives at on the caret, skips the six characters of "^size(" and ends
        // before the ")", so the result is "size 14 "; the trailing space separates it from the
        // "v" the caller writes next.
        return "size " + body.substr(at + 6, end - at - 6) + " ";
    }
    return "";
}

void SummarizeDividers(const Scenario& scenario, const ordered_json& result, std::ostream& out) {
    // A page text the run made may take the key of one it deleted, never
    // its layout.
    std::set<std::tuple<int64_t, int64_t, int64_t>> before;
    // The set holds the page, sub and layout of every page text the scenario placed before the
    // run.
    for (const RecordSetup& record : scenario.records) {
        const PageTextSetup& text = record.pageText;
        if (record.kind == RecordSetup::PageText) before.insert({text.page, text.sub, text.textLayout});
    }
    // The map keeps pages in ascending order for the report; the pointers refer into result, which
    // outlives this function's use of them.
    std::map<int64_t, std::vector<const ordered_json*>> created;
    for (const auto& pageText : result["records"]["pageTexts"]) {
        const int64_t page = pageText["page"].get<int64_t>();
        const int64_t sub = pageText["sub"].get<int64_t>();
        if (!before.count({page, sub, pageText["textLayout"].get<int64_t>()}))
            created[page].push_back(&pageText);
    }
    if (created.empty()) {
        out << "Dividers placed and still in the document: none\n";
        return;
    }
    out << "Dividers placed and still in the document (positions in EVPU):\n";
    for (const auto& [page, list] : created) {
        out << "  page " << page << ":";
        const char* separator = " ";
        for (const ordered_json* divider : list) {
            out << separator << DividerSize(result["records"], *divider) << "v "
                << (*divider)["vPosition"].dump() << " h " << (*divider)["hOffset"].dump();
            const ordered_json& flags = (*divider)["flags"];
            // Flags are shown only when they are numeric and non-zero.
            if (flags.is_number() && flags.get<int64_t>() != 0)
                out << " (flags " << flags.get<int64_t>() << ")";
            separator = ", ";
        }
        out << "\n";
    }
}

std::string DescribeValue(const std::string& name, const model::Bytes& data) {
    std::ostringstream out;
    if (name == "ShowWarning" && data.size() == 2) {
        // The two bytes are read little-endian as a signed value: FF FF gives -1.
        out << static_cast<int16_t>(data[0] | (data[1] << 8));
    } else if (name == "UserExtras" && data.size() == sizeof(DividerChoices)) {
        DividerChoices choices;
        std::memcpy(&choices, data.data(), sizeof choices);
        const bool replace = (choices.flags & kReplaceExisting) != 0;
        const bool both = (choices.flags & kBothMargins) != 0;
        // Any bit outside the known choices, or a clear shown bit, reports the value as switched
        // off before the other two flags are looked at.
        if ((choices.flags & ~kKnownChoices) != 0 || (choices.flags & kChoicesShown) == 0) {
            out << "not understood or hidden (switched off)";
        } else if (replace || both) {
            // With both flags set this writes "shown, Replace existing dividers, At both margins";
            // with one, only its label follows "shown, ".
            out << "shown, " << (replace ? "Replace existing dividers" : "") << (replace && both ? ", " : "")
                << (both ? "At both margins" : "");
        } else {
            out << "shown, both unticked";
        }
    } else if (name == "UserDialog" && data.size() == sizeof(DividerSettings)) {
        DividerSettings settings;
        std::memcpy(&settings, data.data(), sizeof settings);
        out << "pages " << settings.firstPage << "-" << settings.lastPage << ", H " << settings.hAdjust
            << ", V " << settings.vAdjust << ", size " << settings.fontSize << ", vMethod "
            << settings.vMethod << ", rangeMode " << settings.rangeMode << ", autoAdjustV "
            << settings.autoAdjustV << ", marginOrigin " << settings.marginOrigin << ", accepted "
            << settings.dialogAccepted << ", saveOnExit " << settings.saveOnExit << ", pageCount "
            << settings.pageCount;
    } else {
        out << data.size() << " bytes";
    }
    return out.str();
}

void SummarizeRegistry(const Scenario& scenario, const ordered_json& result, std::ostream& out) {
    // Values are stored in the form the result uses, a bare hex string for REG_BINARY and an
    // object with type and hex for any other type, so the later comparison can use plain JSON
    // equality.
    std::map<std::string, ordered_json> before;  // UTF-8 name -> value as the result shows it
    if (scenario.registry) {
        for (const RegistryValue& value : *scenario.registry) {
            ordered_json shown = HexFromBytes(value.data);
            if (value.type != REG_BINARY)
                shown = ordered_json{{"type", value.type}, {"hex", HexFromBytes(value.data)}};
            before[Utf8FromLatin1(value.name)] = shown;
        }
    }
    const auto& registry = result["registry"];
    out << "Registry " << kSettingsKey << ":";
    // A null registry means the key does not exist, which is told apart from an existing key with
    // no values.
    if (registry.is_null()) {
        out << " no key\n";
        return;
    }
    if (registry.empty()) out << " no value";
    out << "\n";
    for (const auto& [name, value] : registry.items()) {
        const std::string hex =
            value.is_string() ? value.get<std::string>() : value["hex"].get<std::string>();
        // Hex that does not parse yields empty bytes, which are described as "0 bytes".
        const auto bytes = BytesFromHex(hex).value_or(model::Bytes{});
        out << "  " << name << " = " << DescribeValue(name, bytes);
        const auto it = before.find(name);
        if (!value.is_string()) out << " (type " << value["type"].get<int64_t>() << ")";
        if (it == before.end()) {
            out << "  (new)";
        } else if (it->second != value) {
            out << "  (changed)";
        } else {
            out << "  (same as before the run)";
        }
        out << "\n";
    }
}

// ---------------------------------------------------------------- menu command publisher

void SummarizePublished(const ordered_json& result, std::ostream& out) {
    const auto& published = result["published"];
    // A null entry means no block was published and nothing else of it is read.
    if (published.is_null()) {
        out << "Published block: none\n";
        return;
    }
    out << "Published block \"" << published["name"].get<std::string>() << "\": menu id "
        << published["menuId"].dump();
    const auto& after = result["publishedAfterTerminate"];
    // The state after termination is reported only when the result holds a boolean for it.
    if (after.is_boolean())
        out << (after.get<bool>() ? ", still there after termination" : ", gone after termination");
    out << "\n";
}

// Where the plug-in lies and what the system's A functions convert text
// with, when the scenario says; and the libraries planted elsewhere.
void SummarizeLibraries(const Scenario& scenario, const ordered_json& result, std::ostream& out) {
    // The folder line appears only when the scenario moved the plug-in away from the default
    // folder.
    if (scenario.pluginFolder != kDefaultPluginFolder)
        out << "Plug-in folder (under the host's folder): " << scenario.pluginFolder << "\n";
    if (scenario.codePage) out << "ANSI code page: " << *scenario.codePage << "\n";
    // The planted-libraries section is written only when the result has that key.
    if (!result.contains("plantedLibrariesLoaded")) return;
    out << "Libraries of the helper's file name planted elsewhere:\n";
    for (const auto& [place, loaded] : result["plantedLibrariesLoaded"].items())
        out << "  " << place << ": " << (loaded.get<bool>() ? "loaded" : "never loaded") << "\n";
}

}  // namespace

// Writes the whole report in a fixed section order; it reads initResult, enumerateResult and
// command.menuText without checking for them, so the result must contain them.
std::string Summarize(const std::string& fileName, const Scenario& scenario, const ordered_json& result) {
    std::ostringstream out;
    out << "Scenario " << fileName << "\n";
    if (!scenario.description.empty()) out << "  " << scenario.description << "\n";
    SummarizeScore(scenario, out);
    SummarizeLibraries(scenario, result, out);
    // The scenario's version value is dereferenced only when the result holds an answer to the
    // version call, so a result with a version answer needs a scenario that sets the value.
    if (!result["versionResult"].is_null()) {
        out << "FinaleExtensionVersion(" << *scenario.versionValue << ") answered "
            << Hex32(result["versionResult"].get<int64_t>()) << "\n";
    }
    out << "FinaleExtensionInit answered " << result["initResult"].get<int64_t>() << "; the command ("
        << result["enumerateResult"].get<int64_t>() << ") is \""
        << result["command"]["menuText"].get<std::string>() << "\"\n";
    SummarizeInvocations(scenario, result, out);
    SummarizeDividers(scenario, result, out);
    // A null terminate result means the run ended without calling termination.
    if (result["terminateResult"].is_null()) {
        out << "Not terminated.\n";
    } else {
        out << "FinaleExtensionTerminate answered " << result["terminateResult"].get<int64_t>() << "\n";
    }
    SummarizeRegistry(scenario, result, out);
    SummarizePublished(result, out);
    // The breaches section is written only when the result has the key.
    if (result.contains("violations")) {
        out << "Breaches recorded by the simulation:\n";
        for (const auto& violation : result["violations"])
            out << "  " << violation.get<std::string>() << "\n";
    }
    return out.str();
}

}  // namespace scenario
