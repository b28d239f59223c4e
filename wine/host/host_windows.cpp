// The host's windows: an MDI frame with the scenario's menu bar, its MDI
// client and document windows, and the owner and active windows the
// plug-in's dialogs and messages are owned by. Windows are named as in
// results.
#include <map>

#include "command_start.h"
#include "host.h"
#include "host_messages.h"
#include "menu_bar.h"
#include "peer.h"

using namespace host;

namespace {

constexpr char kDocumentClass[] = "FinaleDocument";
constexpr char kPlainClass[] = "FinaleWindow";

std::map<HWND, std::string>& Names() {
    static std::map<HWND, std::string> names;
    return names;
}

// The frame runs the command when the command's WM_COMMAND reaches it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (FrameMessage(message, wParam)) return 0;
    return DefFrameProcA(window, Wins().mdiClient, message, wParam, lParam);
}

LRESULT CALLBACK DocumentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefMDIChildProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The MDI client's own procedure; the host's stands in front of it to give
// the address space back once the hooks have seen a WM_MDICREATE.
WNDPROC mdiClientProc = nullptr;

LRESULT CALLBACK HostMdiClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDICREATE) ReleaseAddressSpace();
    return CallWindowProcA(mdiClientProc, window, message, wParam, lParam);
}

bool RegisterClasses() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA frame = {};
    frame.lpfnWndProc = FrameProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    frame.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClass;
    WNDCLASSA document = frame;
    document.lpfnWndProc = DocumentProc;
    document.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    document.lpszClassName = kDocumentClass;
    WNDCLASSA plain = document;
    plain.lpfnWndProc = PlainProc;
    plain.lpszClassName = kPlainClass;
    return RegisterClassA(&frame) != 0 && RegisterClassA(&document) != 0 && RegisterClassA(&plain) != 0;
}

HWND MakeTopLevel(const char* title, int x, int y, int width, int height) {
    return CreateWindowExA(0, kPlainClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

namespace host {

Windows& Wins() {
    static Windows windows;
    return windows;
}

void NameWindow(HWND window, const std::string& name) { Names()[window] = name; }

std::string WindowName(HWND window) {
    auto found = Names().find(window);
    return found == Names().end() ? std::string() : found->second;
}

bool MakeHostWindows(const scenario::PublisherSetup& setup) {
    if (!RegisterClasses()) return false;
    Windows& windows = Wins();
    HMENU menuBar = setup.menuBar ? BuildMenu(*setup.menuBar, true) : nullptr;
    if (setup.menuBar) {
        if (std::optional<std::string> difference = MenuDifference(menuBar, *setup.menuBar, "menuBar"))
            Fail("the menu bar Wine built is not the scenario's: " + *difference);
    }
    windows.frame =
        CreateWindowExA(0, kFrameClass, "Finale", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                        1024, 740, nullptr, menuBar, GetModuleHandleA(nullptr), nullptr);
    if (windows.frame == nullptr) return false;
    CLIENTCREATESTRUCT client = {};
    client.idFirstChild = 50000;
    windows.mdiClient =
        CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                        WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 0, 0, 1000, 680,
                        windows.frame, nullptr, GetModuleHandleA(nullptr), &client);
    if (windows.mdiClient == nullptr) return false;
    mdiClientProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(windows.mdiClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HostMdiClientProc)));
    windows.owner = MakeTopLevel("Finale - owner", 40, 40, 400, 120);
    windows.active = MakeTopLevel("Finale - active", 460, 40, 400, 120);
    if (windows.owner == nullptr || windows.active == nullptr) return false;

    windows.host = windows.frame;
    if (setup.noWindowThread) {
        // A host window that is gone has no thread.
        windows.host = MakeTopLevel("gone", 0, 0, 10, 10);
        DestroyWindow(windows.host);
    } else if (setup.refuseOpenProcess) {
        // A window of another process, which lets nobody open it.
        windows.host = PeerWindow();
        if (windows.host == nullptr) return false;
    }
    // The frame is the host's main window, "host" in results as in the
    // simulation's, also where the window given to FinaleExtensionInit is a
    // stand-in that makes a refusal real (it never owns anything shown).
    NameWindow(windows.host, "host");
    NameWindow(windows.frame, "host");
    NameWindow(windows.mdiClient, "mdiclient");
    NameWindow(windows.owner, "owner");
    NameWindow(windows.active, "active");
    return true;
}

void SendHostMessages(int messages, int documentWindows, bool refuseView) {
    Windows& windows = Wins();
    for (int i = 0; i < messages; ++i) {
        const scenario::HostMessage sent = scenario::OtherHostMessage(i);
        SendMessageA(sent.toMdiClient ? windows.mdiClient : windows.host, sent.message, sent.wParam,
                     sent.lParam);
    }
    for (int i = 0; i < documentWindows; ++i) {
        ++windows.documents;
        const std::string title = model::Format("Document %d", windows.documents);
        MDICREATESTRUCTA create = {};
        create.szClass = kDocumentClass;
        create.szTitle = title.c_str();
        create.hOwner = GetModuleHandleA(nullptr);
        create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
        // The first document window meets an address space with no room
        // left for a view, when the scenario says so.
        if (refuseView && windows.documents == 1) ExhaustAddressSpace();
        auto document = reinterpret_cast<HWND>(
            SendMessageA(windows.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
        ReleaseAddressSpace();
        NameWindow(document, model::Format("document:%d", windows.documents));
    }
}

void ActivateForInvocation() {
    SetForegroundWindow(Wins().active);
    SetActiveWindow(Wins().active);
}

}  // namespace host
