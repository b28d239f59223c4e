// Pictures of what the user saw: a window as the screen shows it, written
// as a PNG file.
#pragma once

#include <windows.h>

#include <string>

namespace host {

// Writes the screen's picture of the window into folder\name (a .png name)
// and answers true when it was written.
bool TakeScreenshot(HWND window, const std::string& folder, const std::string& name);

}  // namespace host
