/*
 * Converts between EVPU values and the text of dialog edit fields. MeasurementText divides by the
 * unit's EVPU factor, prints four decimals and trims the trailing zeros and dot.
 * ReadMeasurementText reverses this with strtod and the same factor. ReadEditInteger reads a
 * signed decimal within the int32 range. Both readers skip spaces and tabs on either side of the
 * number and refuse any other text after it.
 */
#include "model/field_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace model {

namespace {

// Unit codes without a case fall back to 1.0, so their values show and read as plain EVPUs.
double EvpusPerUnit(int32_t unit) {
    switch (unit) {
        case 2: return 288.0;
        case 3: return 288.0 / 2.54;
        case 4: return 4.0;
        case 5: return 48.0;
        case 6: return 24.0;
        default: return 1.0;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Example: 576 EVPUs in unit 2 gives 576 / 288 = 2, printed "2.0000" and trimmed to "2".
std::string MeasurementText(double evpus, int32_t unit) {
    const double value = evpus / EvpusPerUnit(unit);
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char text[400] = {};
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string shown = text;
    while (!shown.empty() && shown.back() == '0') shown.pop_back();
    if (!shown.empty() && shown.back() == '.') shown.pop_back();
    // A small negative value that rounds away, such as -0.00001, prints "-0.0000" and trims to
    // "-0".
    if (shown == "-0") shown = "0";
    return shown;
}

bool ReadMeasurementText(const std::string& text, int32_t unit, double* evpus) {
    const char* start = text.c_str();
    while (IsBlank(*start)) ++start;
    if (*start == '\0') return false;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    if (end == start) return false;
    while (IsBlank(*end)) ++end;
    if (*end != '\0') return false;
    *evpus = value * EvpusPerUnit(unit);
    return true;
}

bool ReadEditInteger(const std::string& text, int32_t* value) {
    const char* start = text.c_str();
    while (IsBlank(*start)) ++start;
    const char* digits = start + ((*start == '-' || *start == '+') ? 1 : 0);
    // A sign with no digit after it, or text with no digit at all, is refused before strtoll runs.
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    const long long number = std::strtoll(start, &end, 10);
    while (IsBlank(*end)) ++end;
    // The value is read as long long, so text beyond the int32 range, such as "3000000000", is
    // caught here and leaves *value untouched.
    if (*end != '\0' || number < INT32_MIN || number > INT32_MAX) return false;
    *value = static_cast<int32_t>(number);
    return true;
}

}  // namespace model
