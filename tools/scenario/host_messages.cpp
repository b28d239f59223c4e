#include "host_messages.h"

namespace scenario {

namespace {

constexpr UINT kWmSize = 0x0005;
constexpr UINT kWmSetText = 0x000C;
constexpr UINT kWmMdiActivate = 0x0222;
constexpr UINT kWmMdiGetActive = 0x0229;

// A main window's title; a null text is not one every Win32 takes.
const char kTitle[] = "Finale";

}  // namespace

HostMessage OtherHostMessage(int i) {
    switch (i % 4) {
        case 0: return HostMessage{true, kWmMdiActivate, 0, 0};
        case 1: return HostMessage{true, kWmMdiGetActive, 0, 0};
        case 2: return HostMessage{false, kWmSetText, 0, reinterpret_cast<LPARAM>(kTitle)};
        default: return HostMessage{false, kWmSize, 0, 0};
    }
}

}  // namespace scenario
