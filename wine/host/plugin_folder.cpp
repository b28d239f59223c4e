// The host's plug-in folder: the plug-in installed into it, and the test
// helper written into it with the scenario's missing entries taken out of
// its export table, so that looking them up fails as it would in a helper
// of another version.
#include "plugin_folder.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "wide_text.h"

namespace host {

namespace {

// Returns 0 when the four bytes would run past the end of the image, so a short or cut image reads
// as zeros instead of outside the buffer; Read16 does the same for two bytes.
uint32_t Read32(const model::Bytes& image, size_t offset) {
    uint32_t value = 0;
    if (offset + 4 <= image.size()) std::memcpy(&value, image.data() + offset, 4);
    return value;
}

uint16_t Read16(const model::Bytes& image, size_t offset) {
    uint16_t value = 0;
    if (offset + 2 <= image.size()) std::memcpy(&value, image.data() + offset, 2);
    return value;
}

void Write32(model::Bytes& image, size_t offset, uint32_t value) {
    std::memcpy(image.data() + offset, &value, 4);
}
void Write16(model::Bytes& image, size_t offset, uint16_t value) {
    std::memcpy(image.data() + offset, &value, 2);
}

// Where a relative virtual address lies in the file, or 0.
size_t FileOffset(const model::Bytes& image, size_t sections, size_t count, uint32_t rva) {
    for (size_t i = 0; i < count; ++i) {
        // Section headers are 40 bytes each: +8 is the section's virtual size, +12 its relative
        // address, +20 where its raw data starts in the file. Example: address 0x2000, size
        // 0x1000, raw 0x600; rva 0x2150 maps to 0x600 + 0x150 = 0x750.
        const size_t section = sections + i * 40;
        const uint32_t size = Read32(image, section + 8);
        const uint32_t address = Read32(image, section + 12);
        const uint32_t raw = Read32(image, section + 20);
        if (rva >= address && rva < address + size) return raw + (rva - address);
    }
    // 0 means no section holds the address; callers take it as failure, since file offset 0 is the
    // DOS header and never a table.
    return 0;
}

std::string NameAt(const model::Bytes& image, size_t offset) {
    std::string name;
    while (offset < image.size() && image[offset] != 0) name += static_cast<char>(image[offset++]);
    return name;
}

}  // namespace

bool RemoveExportNames(model::Bytes& image, const std::set<std::string>& names) {
    // Offset 0x3C of the DOS header holds the file offset of the "PE\0\0" signature.
    const uint32_t header = Read32(image, 0x3C);
    if (image.size() < header + 24 || std::memcmp(image.data() + header, "PE\0\0", 4) != 0) return false;
    // The file header follows the signature: +6 is the section count, +20 the size of the optional
    // header, and the section table starts right after that optional header.
    const size_t sectionCount = Read16(image, header + 6);
    const size_t optional = header + 24;
    const size_t sections = optional + Read16(image, header + 20);
    // In a PE32 optional header the data directories start at 96, and directory 0 is the export
    // table.
    const uint32_t exportRva = Read32(image, optional + 96);
    const size_t directory = FileOffset(image, sections, sectionCount, exportRva);
    if (directory == 0) return false;
    // Export directory fields: +24 is the number of names, +32 the name pointer table, +36 the
    // ordinal table, which runs in step with it.
    const uint32_t nameCount = Read32(image, directory + 24);
    const size_t nameTable = FileOffset(image, sections, sectionCount, Read32(image, directory + 32));
    const size_t ordinalTable = FileOffset(image, sections, sectionCount, Read32(image, directory + 36));
    if (nameTable == 0 || ordinalTable == 0) return false;
    // The names stay sorted: those kept move up in their order.
    uint32_t kept = 0;
    // Compacts both tables together so each kept name keeps its ordinal. Example: names A, B, C
    // with B removed: A stays in slot 0, B is skipped, C moves to slot 1, and kept is 2.
    for (uint32_t i = 0; i < nameCount; ++i) {
        const uint32_t nameRva = Read32(image, nameTable + i * 4);
        const uint16_t ordinal = Read16(image, ordinalTable + i * 2);
        if (names.count(NameAt(image, FileOffset(image, sections, sectionCount, nameRva))) != 0) continue;
        Write32(image, nameTable + kept * 4, nameRva);
        Write16(image, ordinalTable + kept * 2, ordinal);
        ++kept;
    }
    // Lowering the name count makes lookups by name search only the kept slots; the stale slots
    // after them are never reached.
    Write32(image, directory + 24, kept);
    return true;
}

std::optional<model::Bytes> ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // Reads the whole file as raw bytes; an empty file gives an empty vector, not nullopt.
    return model::Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::wstring& path, const model::Bytes& bytes) {
    // CREATE_ALWAYS replaces any file already there, and share mode 0 keeps others from opening it
    // while it is written.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    // The handle is closed even when the write failed; true needs both a whole write and a
    // successful close.
    return CloseHandle(file) && whole;
}

namespace {

// The folders MakeFolderUnderHost made, in the order it made them.
std::vector<std::wstring>& MadeFolders() {
    // A function-local static shared by MakeFolderUnderHost, which appends to it, and
    // RemoveMadeFolders, which empties it.
    static std::vector<std::wstring> made;
    return made;
}

}  // namespace

std::wstring HostFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // When the buffer is too small, GetModuleFileNameW returns the buffer's full size, so only
        // a shorter result is a whole path; otherwise the buffer doubles (260, then 520 and so on)
        // and the call is tried again.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps everything up to and including the last separator; with no separator, npos + 1 is 0
    // and the result is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::optional<std::wstring> MakeFolderUnderHost(const std::string& folder) {
    std::wstring path = HostFolder();
    // The added backslash lets the loop take the last name too. Example: "a\b" becomes "a\b\", and
    // path gains "a\" and then "b\".
    const std::wstring names = WideFromUtf8(folder) + L"\\";
    for (size_t start = 0, end = 0; (end = names.find(L'\\', start)) != std::wstring::npos; start = end + 1) {
        path += names.substr(start, end - start + 1);
        // Only folders this call creates are recorded; a folder that already exists is reused and
        // never removed.
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            MadeFolders().push_back(path);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            // Folders made before the failure stay recorded, so RemoveMadeFolders still takes them
            // away.
            return std::nullopt;
        }
    }
    return path;
}

void RemoveMadeFolders() {
    std::vector<std::wstring>& made = MadeFolders();
    // Deepest first, because a folder must be empty to be removed; a folder that still holds files
    // stays, and the list is cleared anyway.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) RemoveDirectoryW(folder->c_str());
    made.clear();
}

}  // namespace host
