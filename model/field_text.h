// How the host shows numbers in a dialog's edit fields and reads them back:
// lengths in the document's measurement unit, and plain integers.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// How a measurement field shows EVPUs in a unit, and how its text reads:
// false when the text is not a number.
//
//   1 EVPUs, 2 inches (288 EVPUs), 3 centimetres (288 / 2.54 EVPUs),
//   4 points (4 EVPUs), 5 picas (48 EVPUs), 6 spaces (24 EVPUs);
//   any other code shows EVPUs as unit 1 does.
//
// A field shows at most four decimals, without trailing zeros. It reads as a
// number when its whole text, blanks around it aside, is one number as the C
// library reads it ("12", "-3.5", "1e3", and also "nan" and "inf"); any other
// text, the empty text included, is not a number.
std::string MeasurementText(double evpus, int32_t unit);
bool ReadMeasurementText(const std::string& text, int32_t unit, double* evpus);

// An edit field's text as a signed integer: its whole text, blanks around it
// aside, is an optional sign and decimal digits within the int32 range.
bool ReadEditInteger(const std::string& text, int32_t* value);

}  // namespace model
