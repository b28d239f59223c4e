// The plug-in's registry key in Wine's registry: set up from the scenario
// before the plug-in loads, and read back after the run.
#include "registry_io.h"

#include <algorithm>

#include "hex.h"
#include "host.h"
#include "model/text.h"

namespace host {

namespace {

// Sets the key's access list through its owner's right to do so, which the
// list itself does not take away.
bool SetAccessList(ACL* list) {
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExA(HKEY_CURRENT_USER, scenario::kPluginKey, 0, WRITE_DAC, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    SECURITY_DESCRIPTOR descriptor;
    const bool set = InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                     SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE) &&
                     RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    RegCloseKey(key);
    return set;
}

}  // namespace

bool LockRegistry() {
    // A list without entries: nobody is granted anything.
    ACL empty;
    return InitializeAcl(&empty, sizeof empty, ACL_REVISION) && SetAccessList(&empty);
}

bool UnlockRegistry() {
    // No list at all: everybody is granted everything.
    return SetAccessList(nullptr);
}

bool SetUpRegistry(const std::optional<std::vector<scenario::RegistryValue>>& values) {
    if (!UnlockRegistry()) return false;
    const LSTATUS removed = RegDeleteTreeA(HKEY_CURRENT_USER, scenario::kPluginKey);
    if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND) return false;
    if (!values) return true;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, scenario::kPluginKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool written = true;
    for (const scenario::RegistryValue& value : *values) {
        // For a string type RegSetValueExA looks at the byte after the data:
        // when the data does not end in a zero byte and that one is zero, it
        // stores it too, as if the caller had forgotten to count it (Windows
        // NT does the same). A byte that is not zero after the data keeps the
        // value as the scenario gives it.
        model::Bytes data = value.data;
        data.push_back(0xFF);
        written = written && RegSetValueExA(key, value.name.c_str(), 0, value.type, data.data(),
                                            static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return written;
}

std::optional<std::string> ValueTheCodePageCannotHold(const std::vector<scenario::RegistryValue>& values) {
    const std::vector<scenario::RegistryValue> stored =
        ReadRegistry().value_or(std::vector<scenario::RegistryValue>{});
    for (const scenario::RegistryValue& value : values) {
        const auto read =
            std::find_if(stored.begin(), stored.end(),
                         [&](const scenario::RegistryValue& other) { return other.name == value.name; });
        if (read == stored.end()) {
            return model::Format(
                "under ANSI code page %u the registry value name \"%s\" (Latin-1) reads back "
                "as another",
                static_cast<unsigned>(GetACP()), value.name.c_str());
        }
        if (read->data != value.data) {
            return model::Format(
                "under ANSI code page %u the registry value \"%s\" of type %u reads back as %s, "
                "not %s: the A functions convert a string through the code page",
                static_cast<unsigned>(GetACP()), value.name.c_str(), static_cast<unsigned>(value.type),
                scenario::HexFromBytes(read->data).c_str(), scenario::HexFromBytes(value.data).c_str());
        }
    }
    return std::nullopt;
}

std::optional<std::vector<scenario::RegistryValue>> ReadRegistry() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, scenario::kPluginKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    // Room for the longest name and the largest value of the key.
    DWORD longestName = 0;
    DWORD largestData = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longestName,
                         &largestData, nullptr, nullptr) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return std::vector<scenario::RegistryValue>{};
    }
    std::vector<char> name(longestName + 1);
    model::Bytes data(largestData + 1);
    std::vector<scenario::RegistryValue> values;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        if (RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS) {
            break;
        }
        values.push_back(
            {std::string(name.data(), nameLength), type, model::Bytes(data.begin(), data.begin() + size)});
    }
    RegCloseKey(key);
    // In the order of their lower-cased names, as the results list them.
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return model::Lower(a.name) < model::Lower(b.name); });
    return values;
}

}  // namespace host
