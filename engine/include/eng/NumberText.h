// Numbers read from and written as text alike with every standard library.
//
// std::from_chars and std::to_chars for floating point are missing from some standard
// libraries (clang's libc++ before version 17, and so the page's). parseDouble() is that call: the same accepted text
// (an optional '-', digits with an optional fraction and exponent, inf, nan; no leading blank or '+'), the "C" decimal
// point whatever the locale, the nearest double, and the same result codes (out of range leaves `value` as it was).
#pragma once

#include <charconv>

namespace eng {

std::from_chars_result parseDouble(const char* first, const char* last, double& value);

/// std::to_chars(first, last, v, std::chars_format::fixed, decimals): the exact value of v
/// rounded to `decimals` decimals, as "%.*f" writes it in the "C" locale.
std::to_chars_result formatFixed(char* first, char* last, double v, int decimals);

/// The shortest decimal that reads back as `v`, as a double (0.3f gives 0.3, not
/// 0.30000001192092896): what std::to_chars(float) writes, read back.
double shortestDecimal(float v);

}  // namespace eng
