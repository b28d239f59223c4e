// Keeps the settings record, the confirmation flag and the extra choices
// beside the record in the current user's registry. The key is opened and
// closed around each single read or write. The type of the record's and the
// flag's values is never examined; the choices' value is understood only as
// this module writes it.
#include <cstring>

#include "platform/win32.h"
#include "settings/divider_choices.h"
#include "settings/divider_settings.h"

const char kSettingsKey[] = "Software\\KelmoorPlugins\\Stavenor";

namespace {

const char kShowWarningValue[] = "ShowWarning";
const char kUserDialogValue[] = "UserDialog";
const char kUserExtrasValue[] = "UserExtras";

LSTATUS OpenForReading(HKEY* key) { return RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, key); }

LSTATUS OpenForWriting(HKEY* key) {
    return RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                           nullptr, key, nullptr);
}

int32_t WriteValue(const char* name, const void* data, DWORD size) {
    HKEY key = nullptr;
    LSTATUS status = OpenForWriting(&key);
    if (status != ERROR_SUCCESS) return status;
    RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
    return RegCloseKey(key);
}

}  // namespace

int32_t LoadShowWarning(int16_t* flag) {
    HKEY key = nullptr;
    LSTATUS status = OpenForReading(&key);
    if (status != ERROR_SUCCESS) return status;
    // Straight into the flag: a value shorter than two bytes replaces only
    // the low-order bytes it holds. A missing or longer value shows the
    // confirmation.
    DWORD size = sizeof *flag;
    if (RegQueryValueExA(key, kShowWarningValue, nullptr, nullptr, reinterpret_cast<LPBYTE>(flag), &size) !=
        ERROR_SUCCESS) {
        *flag = 1;
    }
    return RegCloseKey(key);
}

int32_t LoadDividerSettings(DividerSettings* record) {
    SetDefaultSettings(record);
    HKEY key = nullptr;
    LSTATUS status = OpenForReading(&key);
    if (status != ERROR_SUCCESS) return status;
    // Only a whole record replaces the defaults: a shorter value is not a
    // record this module wrote, and a longer one does not fit.
    BYTE stored[sizeof(DividerSettings)] = {};
    DWORD size = sizeof stored;
    if (RegQueryValueExA(key, kUserDialogValue, nullptr, nullptr, stored, &size) == ERROR_SUCCESS &&
        size == sizeof stored) {
        std::memcpy(record, stored, sizeof stored);
    }
    return RegCloseKey(key);
}

int32_t SaveDividerSettings(const DividerSettings* record) {
    return WriteValue(kUserDialogValue, record, sizeof *record);
}

int32_t SaveShowWarning(int16_t flag) { return WriteValue(kShowWarningValue, &flag, sizeof flag); }

int32_t LoadDividerChoices(DividerChoices* choices) {
    choices->flags = 0;
    HKEY key = nullptr;
    LSTATUS status = OpenForReading(&key);
    if (status != ERROR_SUCCESS) return status;
    // Only the value as this module writes it: another type or length, or a
    // bit it does not know (a later copy's choice), is switched off rather
    // than a guess at a choice that deletes dividers.
    DWORD type = REG_NONE;
    BYTE stored[sizeof(DividerChoices)] = {};
    DWORD size = sizeof stored;
    if (RegQueryValueExA(key, kUserExtrasValue, nullptr, &type, stored, &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == sizeof stored) {
        DividerChoices read;
        std::memcpy(&read, stored, sizeof read);
        // Hidden boxes hold no tick.
        if ((read.flags & ~kKnownChoices) == 0 && (read.flags & kChoicesShown) != 0) *choices = read;
    }
    return RegCloseKey(key);
}

int32_t SaveDividerChoices(const DividerChoices* choices, const DividerChoices* stored) {
    if (choices->flags != 0) return WriteValue(kUserExtrasValue, choices, sizeof *choices);
    // Switched off is no value, as for a user who never switched them on:
    // nothing to write unless the value read at initialisation was on.
    if (stored->flags == 0) return ERROR_SUCCESS;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_WRITE, &key);
    if (status != ERROR_SUCCESS) return status;
    RegDeleteValueA(key, kUserExtrasValue);
    return RegCloseKey(key);
}
