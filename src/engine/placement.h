// Divider placement over the page range held in dividerSettings: one divider
// in each gap, or two with kBothMargins in effect (ChoiceInEffect), one
// measured from each margin.
#pragma once

#include <cstdint>

#include "platform/win32.h"

// 1 when every page of the range was processed, 0 on the first failure.
int32_t PlaceDividers(HWND ownerWindow);
