// The host's windows: an MDI frame with the scenario's menu bar, its MDI
// client and document windows, and the owner and active windows the
// plug-in's dialogs and messages are owned by. Windows are named as in
// results.
#include <map>
#include <utility>
#include <vector>

#include "host.h"
#include "host_messages.h"
#include "peer.h"

using namespace host;

namespace {

constexpr char kFrameClass[] = "FinaleFrame";
constexpr char kDocumentClass[] = "FinaleDocument";
constexpr char kPlainClass[] = "FinaleWindow";

std::map<HWND, std::string>& Names() {
    static std::map<HWND, std::string> names;
    return names;
}

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

// A menu from the scenario's items: an item without text is a picture (the
// system menu of a maximised document, when it opens a submenu) or a
// separator; an item with items opens a submenu.
//
// An item inserted after one whose picture is the system menu goes in front
// of it: the menu keeps such pictures (the MDI buttons) at its end. So the
// pictures are put in place only once every item is there, each over a
// placeholder at its own position, which changing an item keeps.
HMENU MakeMenu(const std::vector<model::MenuItem>& items, bool bar) {
    HMENU menu = bar ? CreateMenu() : CreatePopupMenu();
    std::vector<std::pair<UINT, HMENU>> pictures;
    for (const model::MenuItem& item : items) {
        HMENU submenu = item.opensSubmenu ? MakeMenu(item.items, false) : nullptr;
        if (item.text) {
            if (submenu != nullptr) {
                AppendMenuA(menu, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                            item.text->c_str());
            } else {
                AppendMenuA(menu, MF_STRING, item.id, item.text->c_str());
            }
        } else if (submenu != nullptr) {
            pictures.emplace_back(static_cast<UINT>(GetMenuItemCount(menu)), submenu);
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuA(menu, MF_SEPARATOR, item.id, nullptr);
        }
    }
    for (const auto& [position, submenu] : pictures) {
        ModifyMenuA(menu, position, MF_BYPOSITION | MF_BITMAP | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                    reinterpret_cast<LPCSTR>(HBMMENU_SYSTEM));
    }
    return menu;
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
    HMENU menuBar = setup.menuBar ? MakeMenu(*setup.menuBar, true) : nullptr;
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
    NameWindow(windows.host, "host");
    if (windows.frame != windows.host) NameWindow(windows.frame, "frame");
    NameWindow(windows.mdiClient, "mdiclient");
    NameWindow(windows.owner, "owner");
    NameWindow(windows.active, "active");
    return true;
}

void SendHostMessages(const scenario::PublisherSetup& setup) {
    Windows& windows = Wins();
    for (int i = 0; i < setup.messagesBefore; ++i) {
        const scenario::HostMessage sent = scenario::OtherHostMessage(i);
        SendMessageA(sent.toMdiClient ? windows.mdiClient : windows.host, sent.message, sent.wParam,
                     sent.lParam);
    }
    for (int i = 0; i < setup.documentWindows; ++i) {
        ++windows.documents;
        const std::string title = model::Format("Document %d", windows.documents);
        MDICREATESTRUCTA create = {};
        create.szClass = kDocumentClass;
        create.szTitle = title.c_str();
        create.hOwner = GetModuleHandleA(nullptr);
        create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
        // The first document window meets an address space with no room
        // left for a view, when the scenario says so.
        if (setup.refuseView && windows.documents == 1) ExhaustAddressSpace();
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
