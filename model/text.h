// Small text rules the test worlds share.
#pragma once

#include <string>

namespace model {

// An ASCII lower-case copy, for names Windows compares whatever their case
// (registry keys and values, window classes, library names).
std::string Lower(const std::string& text);

}  // namespace model
