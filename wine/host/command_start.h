// How the test host starts the command, as the scenario's invocation says:
// by calling FinaleExtensionInvoke straight away, or from its message loop,
// when its frame gets the WM_COMMAND of the command's menu item, picked by
// the user from the menu bar or posted by another program that read the
// published block.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "run_record.h"
#include "scenario.h"

namespace host {

// The name of the frame's window class, by which another program finds it.
constexpr char kFrameClass[] = "FinaleFrame";

// What running the command takes: FinaleExtensionInvoke with the owner
// window, answering its result.
using InvokeCommand = std::function<int32_t()>;

// Starts the command the way the invocation says and records how it went.
// menuText is the command's text as the plug-in enumerated it; path is the
// invocation's place in the scenario, for a command the user cannot pick.
void StartCommand(const scenario::Scenario& scenario, const scenario::Invocation& invocation,
                  const std::string& menuText, const std::string& path, const InvokeCommand& invoke,
                  scenario::InvocationRecord& record);

// What the frame's procedure hands on: true when the message was the
// command's WM_COMMAND (or the host's own marker) and has been handled.
bool FrameMessage(UINT message, WPARAM wParam);

// The user picking the command's item from the frame's menu bar, with the
// keyboard or the mouse, a move at each tick of the user driver.
bool MenuPickPending();
void MoveInMenu();

}  // namespace host
