#include "settings/divider_choices.h"

DividerChoices dividerChoices = {0};
