// The one World, its reset, the named windows, the shared helpers of every
// service, and the set-up helpers for the document.
#include "sim/world_internals.h"

namespace sim {

namespace detail {

namespace {

// Handle ranges apart from each other, from null and from the predefined
// registry keys (0x80000000 and up).
constexpr uintptr_t kFirstWindowHandle = 0x00010000u;
// Key handles start far above window handles, so the two kinds never meet: stepping by 4 from
// 0x00010000, the window range holds 41926656 handles before it would reach 0x0A000000.
constexpr uintptr_t kFirstKeyHandle = 0x0A000000u;
constexpr uintptr_t kHandleStep = 4;
constexpr uintptr_t kModuleInstance = 0x10000000u;

// These counters live outside Internals, so Reset() does not rewind them and each world's handles
// differ from the previous world's.
uintptr_t nextWindowHandle = kFirstWindowHandle;
uintptr_t nextKeyHandle = kFirstKeyHandle;

}  // namespace

// Built on first use and kept for the whole process; ResetInternals assigns a fresh value to this
// same object, so references taken earlier still refer to the live state.
Internals& I() {
    static Internals internals;
    return internals;
}

void ResetInternals() { I() = Internals{}; }

HWND NewWindowHandle() {
    HWND handle = reinterpret_cast<HWND>(nextWindowHandle);
    nextWindowHandle += kHandleStep;
    return handle;
}

HKEY NewKeyHandle() {
    HKEY handle = reinterpret_cast<HKEY>(nextKeyHandle);
    nextKeyHandle += kHandleStep;
    return handle;
}

void LogHost(const char* service, const std::string& arguments) { model::LogHost(W(), service, arguments); }

void LogHelper(const char* entry, const std::string& arguments) { model::LogHelper(W(), entry, arguments); }

void CountWin32(const char* function) { ++W().win32Calls[function]; }

void Breach(const std::string& what) { model::Breach(W(), what); }

void CheckVersion(const char* service, int32_t version) { model::CheckVersion(W(), service, version); }

int32_t Answer16(int32_t value) { return model::Answer16(W(), value); }

}  // namespace detail

using namespace detail;

World& W() {
    static World world;
    return world;
}

// The world is cleared first, then the internals, and only then are the four standard windows
// made, so their names and threads land in the fresh tables; they get new handles on every Reset
// because the counter is not rewound.
void Reset() {
    W() = World{};
    ResetInternals();
    W().hostWindow = MakeWindow("host");
    W().ownerWindow = MakeWindow("owner");
    W().activeWindow = MakeWindow("active");
    W().mdiClient = MakeWindow("mdiclient");
}

// Each window is named for WindowName and recorded as belonging to the host thread.
HWND MakeWindow(const std::string& name) {
    HWND window = NewWindowHandle();
    I().windowNames[window] = name;
    W().windowThreads[window] = kHostThreadId;
    return window;
}

// An unknown handle, including one kept from an earlier world, gives an empty name.
std::string WindowName(HWND window) {
    auto found = I().windowNames.find(window);
    return found == I().windowNames.end() ? std::string() : found->second;
}

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(kModuleInstance); }

// ---------------------------------------------------------------- document set-up

void PutRecord(uint32_t tag, Key key, const Bytes& bytes) { model::PutRecord(W(), tag, key, bytes); }

std::optional<Bytes> GetRecord(uint32_t tag, Key key) { return model::GetRecord(W(), tag, key); }

// The page count goes through the model before the pages themselves are copied into the helper's
// state.
void SetScore(const std::vector<PageModel>& pages) {
    model::SetPageCount(W(), pages.size());
    W().helper.pages = pages;
}

void SetUnit(int16_t code) { model::SetUnit(W(), code); }

void SetPartMode(int16_t mode) { model::SetPartMode(W(), mode); }

void PutTextBlock(int16_t number, const std::string& latin1Text) {
    model::PutTextBlock(W(), number, latin1Text);
}

void PutTextLayout(Key key, int16_t textBlock) { model::PutTextLayout(W(), key, textBlock); }

void PutPageText(Key key, int16_t textLayout) { model::PutPageText(W(), key, textLayout); }

}  // namespace sim
