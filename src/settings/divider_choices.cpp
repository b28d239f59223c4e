/*
 * Holds the current and stored choices, both zero at load, and tests one choice against
 * kChoicesShown.
 */
#include "settings/divider_choices.h"

DividerChoices dividerChoices = {0};
DividerChoices storedChoices = {0};

bool ChoiceInEffect(uint32_t choice) {
    return (dividerChoices.flags & kChoicesShown) != 0 && (dividerChoices.flags & choice) != 0;
}
