// Refusals of the system made real: an address space with no room left for
// a view, and a desktop handle without the right to install hooks.
#include <vector>

#include "host.h"

namespace {

constexpr size_t kMostRegions = 100000;
constexpr SIZE_T kLargestRegion = SIZE_T{1} << 30;
constexpr SIZE_T kSmallestRegion = 0x10000;  // the allocation granularity
constexpr size_t kHeapReserve = 4u << 20;    // kept free in the heap for the calls made meanwhile

std::vector<void*> reserved;
std::vector<void*> views;
HANDLE viewSource = nullptr;

}  // namespace

namespace host {

void ExhaustAddressSpace() {
    reserved.reserve(kMostRegions);
    views.reserve(kMostRegions);
    // Room in the heap for what the calls made meanwhile allocate.
    HeapFree(GetProcessHeap(), 0, HeapAlloc(GetProcessHeap(), 0, kHeapReserve));
    for (SIZE_T size = kLargestRegion; size >= kSmallestRegion; size /= 2) {
        while (reserved.size() < kMostRegions) {
            void* region = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
            if (region == nullptr) break;
            reserved.push_back(region);
        }
    }
    // Views find room where reservations do not: take that too, one small
    // view at a time.
    viewSource = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, nullptr);
    while (viewSource != nullptr && views.size() < kMostRegions) {
        void* view = MapViewOfFile(viewSource, FILE_MAP_READ, 0, 0, 0);
        if (view == nullptr) break;
        views.push_back(view);
    }
}

void ReleaseAddressSpace() {
    for (void* view : views) UnmapViewOfFile(view);
    for (void* region : reserved) VirtualFree(region, 0, MEM_RELEASE);
    views.clear();
    reserved.clear();
    if (viewSource != nullptr) CloseHandle(viewSource);
    viewSource = nullptr;
}

bool DropHookRight() {
    constexpr ACCESS_MASK kAllButHooks = DESKTOP_READOBJECTS | DESKTOP_CREATEWINDOW | DESKTOP_CREATEMENU |
                                         DESKTOP_ENUMERATE | DESKTOP_WRITEOBJECTS | DESKTOP_SWITCHDESKTOP |
                                         DESKTOP_JOURNALRECORD | DESKTOP_JOURNALPLAYBACK |
                                         STANDARD_RIGHTS_REQUIRED;
    HDESK desktop = OpenDesktopA("Default", 0, FALSE, kAllButHooks);
    return desktop != nullptr && SetThreadDesktop(desktop) != FALSE;
}

}  // namespace host
