// Text helpers shared by the labels: UTF-8 decoding and line breaking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::detail {

/// Decodes the code point at `i` and moves `i` past it; a malformed sequence yields
/// U+FFFD and moves one byte on.
uint32_t nextCodepoint(std::string_view s, size_t& i);

/// Splits `text` into lines at "\n" and, when `maxWidth` > 0, between words so that no
/// line is wider than `maxWidth` as `measure` tells; a single word wider than that is
/// broken between characters. Every "\n" starts a new line, so "a\n" is two lines; empty
/// text is no line at all.
std::vector<std::string> breakLines(const std::string& text, float maxWidth,
                                    const std::function<float(std::string_view)>& measure);

}  // namespace eng::detail
