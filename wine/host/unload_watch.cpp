/*
 * Registers a loader callback through ntdll's LdrRegisterDllNotification, looked up at run time,
 * and sets a flag whenever a library whose base name matches the plug-in's file, ignoring case, is
 * loaded. WatchForReloads registers only while its cookie is still null, so later calls return
 * early; ReloadedAfterUnload reads the flag.
 */
#include "unload_watch.h"

#include <windows.h>

#include <cwchar>

namespace host {

namespace {

// The loader's notification of a library loaded or unloaded, as ntdll
// passes it (the loaded and unloaded forms share their layout).
struct CountedString {
    USHORT length;  // in bytes
    USHORT maximumLength;
    PWSTR buffer;
};

struct DllNotification {
    ULONG flags;
    const CountedString* fullName;
    const CountedString* baseName;
    PVOID base;
    ULONG size;
};

constexpr ULONG kLoaded = 1;
constexpr wchar_t kPluginFile[] = L"stavenor2000.fxt";

using NotificationFunction = VOID(CALLBACK*)(ULONG reason, const DllNotification* data, PVOID context);
using RegisterFunction = LONG(NTAPI*)(ULONG flags, NotificationFunction function, PVOID context,
                                      PVOID* cookie);

volatile LONG reloaded = 0;

VOID CALLBACK OnDllNotification(ULONG reason, const DllNotification* data, PVOID) {
    if (reason != kLoaded || data == nullptr || data->baseName == nullptr) return;
    // The counted name is not null-terminated and its length is in bytes: 32 bytes give 16
    // characters, the plug-in name's length, which is then compared over exactly those characters.
    const size_t length = data->baseName->length / sizeof(wchar_t);
    if (length == std::wcslen(kPluginFile) && _wcsnicmp(data->baseName->buffer, kPluginFile, length) == 0) {
        // Set with an interlocked write into a volatile flag, so ReloadedAfterUnload reads a
        // settled value.
        InterlockedExchange(&reloaded, 1);
    }
}

}  // namespace

void WatchForReloads() {
    static PVOID cookie = nullptr;
    if (cookie != nullptr) return;
    auto registerNotification = reinterpret_cast<RegisterFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "LdrRegisterDllNotification")));
    if (registerNotification != nullptr) registerNotification(0, OnDllNotification, nullptr, &cookie);
}

bool ReloadedAfterUnload() { return reloaded != 0; }

}  // namespace host
