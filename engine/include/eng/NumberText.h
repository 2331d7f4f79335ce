// Numbers read from text alike with every standard library.
//
// std::from_chars for floating point is missing from some standard libraries (clang's
// libc++ before version 17). parseDouble() is that call: the same accepted text (an
// optional '-', digits with an optional fraction and exponent, inf, nan; no leading blank
// or '+'), the "C" decimal point whatever the locale, the nearest double, and the same
// result codes (out of range leaves `value` as it was).
#pragma once

#include <charconv>

namespace eng {

std::from_chars_result parseDouble(const char* first, const char* last, double& value);

}  // namespace eng
