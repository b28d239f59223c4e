/*
 * Lower-cases only A to Z; every other byte, UTF-8 bytes included, is copied unchanged.
 */
#include "model/text.h"

namespace model {

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace model
