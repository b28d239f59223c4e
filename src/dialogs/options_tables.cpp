// The names of the options dialog's right-margin origins; its font sizes
// are the dividers' own (engine/divider_records.h).
#include "dialogs/options_controls.h"

const char kOriginNames[kOriginCount][kOriginNameSize] = {"Never", "Always", "On Odd Pages", "On Even Pages"};
