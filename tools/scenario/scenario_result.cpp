/*
 * Turns the record of one scenario run into an ordered JSON report: the entry-call results, the
 * command's texts, each invocation with its dialogs and message boxes, decoded text records,
 * registry values, publication state, planted library loads, call counts and violations.
 * BuildResult is the only function outside the anonymous namespace and calls the helpers one after
 * another. Because ordered_json keeps insertion order, the order of those calls is the key order
 * of the output. Missing optional values are written as JSON null, while most empty lists and
 * unset flags are left out entirely.
 */
#include "scenario_result.h"

#include <cstring>

#include "engine/divider_records.h"
#include "hex.h"
#include "latin1.h"
#include "menu_command.h"

namespace scenario {

namespace {

using nlohmann::ordered_json;

// The int16 at an offset of a record, null when the record is too short.
ordered_json Int16At(const model::Bytes& bytes, size_t offset) {
    // Two bytes are needed from the offset on, so a 5-byte record read at offset 4 yields null,
    // which shows as a null field rather than a read past the end.
    if (bytes.size() < offset + 2) return nullptr;
    // Little-endian: bytes 0x34 0x12 give 0x1234; the cast to int16_t turns 0xFF 0xFF into -1.
    const auto bits = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    return static_cast<int16_t>(bits);
}

ordered_json OptionalNumber(const std::optional<int32_t>& value) {
    if (!value) return nullptr;
    return *value;
}

// Each action becomes an array naming its kind first; a key pressed three times gives ["key",
// name, 3], while one press drops the count.
ordered_json ActionJson(const DialogAction& action) {
    switch (action.kind) {
        case DialogAction::Click: return ordered_json::array({"click", action.control});
        case DialogAction::Select: return ordered_json::array({"select", action.control, action.index});
        case DialogAction::Type:
            return ordered_json::array({"type", action.control, Utf8FromLatin1(action.text)});
        case DialogAction::Spin:
            return ordered_json::array({"spin", action.control, action.up ? "up" : "down"});
        case DialogAction::Key:
            if (action.times == 1) return ordered_json::array({"key", action.keyName});
            return ordered_json::array({"key", action.keyName, action.times});
        case DialogAction::Keys: return ordered_json::array({"keys", action.text});
    }
    // Reached only for a kind outside the listed cases, which then shows as null.
    return nullptr;
}

// The dialog's controls as the user saw them when it opened, by id.
ordered_json OpenedJson(const std::map<int32_t, model::ControlView>& opened) {
    ordered_json controls = ordered_json::object();
    // The map yields ids in ascending numeric order; they become decimal strings because JSON
    // object keys must be strings.
    for (const auto& [id, view] : opened) {
        ordered_json control = ordered_json::object();
        if (view.text) control["text"] = Utf8FromLatin1(*view.text);
        if (view.checked) control["checked"] = *view.checked;
        // Enabled is written for every control, while text, checked and selection appear only when
        // captured.
        control["enabled"] = view.enabled;
        if (view.selection) control["selection"] = *view.selection;
        controls[std::to_string(id)] = control;
    }
    return controls;
}

ordered_json UiRecordJson(const UiRecord& event) {
    ordered_json item = ordered_json::object();
    // Any record that is not a dialog is written as a message box.
    if (event.kind == UiRecord::Dialog) {
        item["dialog"] = event.templateId;
        item["parent"] = event.parent;
        if (!event.opened.empty()) item["opened"] = OpenedJson(event.opened);
        if (!event.actions.empty()) {
            ordered_json actions = ordered_json::array();
            for (size_t i = 0; i < event.actions.size(); ++i) {
                ordered_json action = ordered_json::object();
                action["action"] = ActionJson(event.actions[i]);
                // Refused runs parallel to actions but may be shorter; a missing entry counts as
                // not refused, and only true is written.
                if (i < event.refused.size() && event.refused[i]) action["refused"] = true;
                actions.push_back(action);
            }
            item["actions"] = actions;
        }
        if (event.focus) {
            ordered_json left = ordered_json::object();
            left["control"] = event.focus->control;
            left["allTextSelected"] = event.focus->allTextSelected;
            item["focus"] = left;
        }
    } else {
        ordered_json box = ordered_json::object();
        box["text"] = Utf8FromLatin1(event.text);
        box["caption"] = Utf8FromLatin1(event.caption);
        box["style"] = event.style;
        box["owner"] = event.owner;
        item["messageBox"] = box;
    }
    // These flags are written only when set, so a missing key means false.
    if (event.unscripted) item["unscripted"] = true;
    if (event.leftOpen) item["leftOpen"] = true;
    if (!event.screenshot.empty()) item["screenshot"] = event.screenshot;
    if (!event.screenshotSet.empty()) item["screenshotSet"] = event.screenshotSet;
    if (!event.screenshotMenu.empty()) item["screenshotMenu"] = event.screenshotMenu;
    return item;
}

ordered_json UiJson(const std::vector<UiRecord>& events) {
    ordered_json list = ordered_json::array();
    for (const UiRecord& event : events) list.push_back(UiRecordJson(event));
    return list;
}

ordered_json CommandJson(const RunRecord& run) {
    ordered_json command = ordered_json::object();
    command["menuText"] = Utf8FromLatin1(run.menuText);
    command["description"] = Utf8FromLatin1(run.description);
    command["title"] = Utf8FromLatin1(run.title);
    return command;
}

// Declared ahead because InvocationsJson embeds record snapshots before RecordsJson is defined.
ordered_json RecordsJson(const Records& records);

ordered_json InvocationsJson(const RunRecord& run) {
    ordered_json list = ordered_json::array();
    for (const InvocationRecord& invocation : run.invocations) {
        ordered_json item = ordered_json::object();
        if (!invocation.name.empty()) item["name"] = Utf8FromLatin1(invocation.name);
        // Start::Call is the unmarked default, so only other starts are named.
        if (invocation.start != Start::Call) item["start"] = StartName(invocation.start);
        if (invocation.otherProgram) {
            ordered_json other = ordered_json::object();
            other["menuId"] = OptionalNumber(invocation.otherProgram->menuId);
            other["posted"] = invocation.otherProgram->posted;
            item["otherProgram"] = other;
        }
        // Null marks an invocation that never ran, keeping it apart from one that returned zero.
        if (invocation.ran) {
            item["result"] = invocation.result;
        } else {
            item["result"] = nullptr;
        }
        item["ui"] = UiJson(invocation.ui);
        if (invocation.unusedSteps > 0) item["unusedSteps"] = invocation.unusedSteps;
        // Snapshot of the records taken after this invocation, in the same shape as the run's
        // final records.
        if (invocation.recordsAfter) item["records"] = RecordsJson(*invocation.recordsAfter);
        list.push_back(item);
    }
    return list;
}

const std::map<model::Key, model::Bytes>& RecordsOf(const Records& records, uint32_t tag) {
    // A missing tag returns this static empty map; a reference to a local would dangle, and
    // callers can loop without checking.
    static const std::map<model::Key, model::Bytes> none;
    const auto it = records.find(tag);
    return it == records.end() ? none : it->second;
}

ordered_json RecordsJson(const Records& records) {
    ordered_json textBlocks = ordered_json::array();
    for (const auto& [key, bytes] : RecordsOf(records, kTextBlockTag)) {
        ordered_json item = ordered_json::object();
        item["number"] = key.number;
        const std::string raw(bytes.begin(), bytes.end());
        // Text stops at the first NUL, or takes the whole record when there is none; bytes
        // "Hi\0\0" give text "Hi" with size 4.
        item["text"] = Utf8FromLatin1(raw.substr(0, raw.find('\0')));
        item["size"] = bytes.size();
        textBlocks.push_back(item);
    }
    ordered_json textLayouts = ordered_json::array();
    for (const auto& [key, bytes] : RecordsOf(records, kTextLayoutTag)) {
        ordered_json item = ordered_json::object();
        item["number"] = key.number;
        item["sub"] = key.sub;
        // Fields are read from the raw bytes at their offsets in the record struct, and the full
        // hex is kept alongside for anything not decoded.
        item["textBlock"] = Int16At(bytes, offsetof(TextLayoutRecord, textBlock));
        item["hex"] = HexFromBytes(bytes);
        textLayouts.push_back(item);
    }
    ordered_json pageTexts = ordered_json::array();
    for (const auto& [key, bytes] : RecordsOf(records, kPageTextTag)) {
        ordered_json item = ordered_json::object();
        item["page"] = key.number;
        item["sub"] = key.sub;
        item["textLayout"] = Int16At(bytes, offsetof(PageTextRecord, textLayout));
        item["hOffset"] = Int16At(bytes, offsetof(PageTextRecord, hOffset));
        item["vPosition"] = Int16At(bytes, offsetof(PageTextRecord, vPosition));
        item["startPage"] = Int16At(bytes, offsetof(PageTextRecord, startPage));
        item["endPage"] = Int16At(bytes, offsetof(PageTextRecord, endPage));
        item["flags"] = Int16At(bytes, offsetof(PageTextRecord, flags));
        item["hex"] = HexFromBytes(bytes);
        pageTexts.push_back(item);
    }
    ordered_json json = ordered_json::object();
    json["textBlocks"] = textBlocks;
    json["textLayouts"] = textLayouts;
    json["pageTexts"] = pageTexts;
    return json;
}

// A REG_BINARY value as its hex string, any other type with its type.
ordered_json RegistryJson(const RunRecord& run) {
    // Null means the registry was not captured; an object with no members means it was captured
    // but held no values.
    if (!run.registry) return nullptr;
    ordered_json values = ordered_json::object();
    for (const RegistryValue& value : *run.registry) {
        const std::string name = Utf8FromLatin1(value.name);
        // Binary values are written as a bare hex string; other types are wrapped with their
        // numeric type so they stay distinguishable.
        if (value.type == REG_BINARY) {
            values[name] = HexFromBytes(value.data);
        } else {
            ordered_json typed = ordered_json::object();
            typed["type"] = value.type;
            typed["hex"] = HexFromBytes(value.data);
            values[name] = typed;
        }
    }
    return values;
}

ordered_json CountsJson(const std::map<std::string, int>& counts) {
    ordered_json object = ordered_json::object();
    // Names come out sorted, since std::map iterates in key order.
    for (const auto& [name, count] : counts) object[name] = count;
    return object;
}

// ---------------------------------------------------------------- menu command publisher

ordered_json BlockJson(const std::optional<PublishedBlock>& block) {
    // Null when no block was published at that point.
    if (!block) return nullptr;
    ordered_json published = ordered_json::object();
    published["name"] = Utf8FromLatin1(block->name);
    published["menuId"] = OptionalNumber(block->menuId);
    return published;
}

ordered_json OptionalBoolean(const std::optional<bool>& value) {
    if (!value) return nullptr;
    return *value;
}

}  // namespace

// Keys are written in this order; changing the order of these statements changes the report's key
// order.
ordered_json BuildResult(const RunRecord& run) {
    ordered_json result = ordered_json::object();
    result["versionResult"] = OptionalNumber(run.versionResult);
    result["initResult"] = run.initResult;
    result["enumerateResult"] = run.enumerateResult;
    result["command"] = CommandJson(run);
    result["invocations"] = InvocationsJson(run);
    // Present only when some dialog or message box appeared outside every invocation.
    if (!run.uiOutsideInvocations.empty()) result["uiOutsideInvocations"] = UiJson(run.uiOutsideInvocations);
    result["records"] = RecordsJson(run.records);
    result["registry"] = RegistryJson(run);
    result["terminateResult"] = OptionalNumber(run.terminateResult);
    result["published"] = BlockJson(run.published);
    result["publishedAfterTerminate"] = OptionalBoolean(run.publishedAfterTerminate);
    // The key exists only when an unload took place, and its value may still be null if nothing
    // was published afterwards.
    if (run.afterUnload) result["publishedAfterUnload"] = BlockJson(run.publishedAfterUnload);
    if (!run.planted.empty()) {
        ordered_json planted = ordered_json::object();
        // One boolean per planted place, keyed by the place's name, telling whether that library
        // was loaded.
        for (const auto& [place, loaded] : run.planted) planted[PlantedPlaceName(place)] = loaded;
        result["plantedLibrariesLoaded"] = planted;
    }
    result["hostCalls"] = CountsJson(run.hostCalls);
    result["helperCalls"] = CountsJson(run.helperCalls);
    if (!run.violations.empty()) {
        ordered_json violations = ordered_json::array();
        for (const std::string& violation : run.violations) violations.push_back(Utf8FromLatin1(violation));
        result["violations"] = violations;
    }
    return result;
}

}  // namespace scenario
