// stavenor-peer.exe: the other process of a Wine run. It owns a top-level
// window, holds named blocks (or another kind of object under a block's
// name) as another program would, and reads a block by its name as any
// program that knows the name can. Commands come one a line on standard
// input, names and bytes as hex; each gets one line of answer:
//
//   block NAME BYTES   hold a block of that name holding these bytes -> ok
//   readonly NAME BYTES the same, but others may only read it: a program
//                      that asks for a writable block of that name is
//                      refused
//   object NAME        hold an event of that name                    -> ok
//   read NAME          -> "absent", or "block SIZE" and the int32 at
//                         offset 0 when the block has 4 bytes or more
//   post NAME CLASS    reads the block as "read" does and, when it holds
//                      an identifier that is not 0, posts WM_COMMAND with
//                      it to the top-level window of that class, as a
//                      program that runs the command does -> the answer of
//                      "read", then " posted" when it posted
//   quit               end (so does the end of input)
//
// Its first line names its window: "window HANDLE".
#include <windows.h>
// sddl.h needs the types of windows.h first.
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "hex.h"

namespace {

constexpr char kWindowClass[] = "StavenorPeer";

// What NtQuerySection tells of a block: its size.
struct SectionBasicInformation {
    PVOID base;
    ULONG attributes;
    LARGE_INTEGER size;
};
constexpr int kSectionBasicInformation = 0;
constexpr DWORD kSectionQuery = 0x0001;

extern "C" LONG NTAPI NtQuerySection(HANDLE section, int infoClass, PVOID info, ULONG length, PULONG written);

std::vector<HANDLE> held;
DWORD mainThread = 0;

void Answer(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string NameFrom(const std::string& hex) {
    const std::optional<model::Bytes> bytes = scenario::BytesFromHex(hex);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Everyone may query, map for reading and read the block's security; no
// more.
constexpr char kReadOnlyForOthers[] = "D:(A;;0x000F0005;;;WD)";

std::string HoldBlock(const std::string& name, const model::Bytes& bytes, bool readOnly) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (readOnly && !ConvertStringSecurityDescriptorToSecurityDescriptorA(kReadOnlyForOthers, SDDL_REVISION_1,
                                                                          &descriptor, nullptr)) {
        return "error " + std::to_string(GetLastError());
    }
    SECURITY_ATTRIBUTES security = {sizeof security, descriptor, FALSE};
    HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, readOnly ? &security : nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(bytes.size()), name.c_str());
    if (descriptor != nullptr) LocalFree(descriptor);
    if (block == nullptr) return "error " + std::to_string(GetLastError());
    void* view = MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0);
    if (view == nullptr) return "error " + std::to_string(GetLastError());
    std::memcpy(view, bytes.data(), bytes.size());
    UnmapViewOfFile(view);
    held.push_back(block);
    return "ok";
}

std::string HoldObject(const std::string& name) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    if (event == nullptr) return "error " + std::to_string(GetLastError());
    held.push_back(event);
    return "ok";
}

std::string ReadBlock(const std::string& name) {
    HANDLE block = OpenFileMappingA(FILE_MAP_READ | kSectionQuery, FALSE, name.c_str());
    if (block == nullptr) return "absent";
    SectionBasicInformation info = {};
    const LONG status = NtQuerySection(block, kSectionBasicInformation, &info, sizeof info, nullptr);
    std::string answer = "block " + std::to_string(status == 0 ? info.size.QuadPart : 0);
    if (status == 0 && info.size.QuadPart >= 4) {
        const void* view = MapViewOfFile(block, FILE_MAP_READ, 0, 0, 0);
        if (view != nullptr) {
            int32_t value = 0;
            std::memcpy(&value, view, sizeof value);
            answer += " " + std::to_string(value);
            UnmapViewOfFile(view);
        }
    }
    CloseHandle(block);
    return answer;
}

std::string PostCommand(const std::string& name, const std::string& windowClass) {
    const std::string read = ReadBlock(name);
    unsigned long size = 0;
    long value = 0;
    if (std::sscanf(read.c_str(), "block %lu %ld", &size, &value) != 2 || value == 0) return read;
    HWND window = FindWindowA(windowClass.c_str(), nullptr);
    if (window == nullptr || !PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(value), 0)) {
        return "error " + std::to_string(GetLastError());
    }
    return read + " posted";
}

// One line of input, of any length (a block's bytes come as hex), without
// its line end; false at the end of the input.
bool ReadLine(std::string* line) {
    line->clear();
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, stdin) != nullptr) {
        line->append(chunk);
        if (line->back() == '\n') break;
    }
    if (line->empty()) return false;
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
    return true;
}

DWORD WINAPI ReadCommands(LPVOID) {
    std::string command;
    while (ReadLine(&command)) {
        std::istringstream words(command);
        std::string verb, first, second;
        int parts = 0;
        if (words >> verb) ++parts;
        if (words >> first) ++parts;
        if (words >> second) ++parts;
        const std::string& what = verb;
        if (what == "quit") break;
        if ((what == "block" || what == "readonly") && parts == 3) {
            Answer(HoldBlock(NameFrom(first), scenario::BytesFromHex(second).value_or(model::Bytes{}),
                             what == "readonly"));
        } else if (what == "object" && parts == 2) {
            Answer(HoldObject(NameFrom(first)));
        } else if (what == "read" && parts == 2) {
            Answer(ReadBlock(NameFrom(first)));
        } else if (what == "post" && parts == 3) {
            Answer(PostCommand(NameFrom(first), NameFrom(second)));
        } else {
            Answer("unknown command");
        }
    }
    PostThreadMessageA(mainThread, WM_QUIT, 0, 0);
    return 0;
}

}  // namespace

int main() {
    mainThread = GetCurrentThreadId();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, kWindowClass, "Another program", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    Answer("window " + std::to_string(reinterpret_cast<uintptr_t>(window)));
    HANDLE reader = CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    WaitForSingleObject(reader, 1000);
    for (HANDLE handle : held) CloseHandle(handle);
    DestroyWindow(window);
    return 0;
}
