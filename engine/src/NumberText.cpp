#include "eng/NumberText.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
#include <locale.h>
#endif

namespace eng {

std::from_chars_result parseDouble(const char* first, const char* last, double& value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // strtod with the "C" locale, kept to what from_chars accepts.
    if (first == last || std::isspace(static_cast<unsigned char>(*first)) || *first == '+')
        return {first, std::errc::invalid_argument};
    // strtod_l needs a terminating zero, which the caller's range need not have.
    std::string text(first, last);
    const char* p = text.c_str();
    size_t sign = text[0] == '-' ? 1 : 0;
    if (text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
        text.resize(sign + 1);  // from_chars reads "0x1" as 0 followed by "x1"
    p = text.c_str();
    // Made once and kept, so '.' is the decimal point whatever the process locale.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* end = nullptr;
    errno = 0;
    double v = strtod_l(p, &end, cLocale);
    if (end == p) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - p);
    // Returns before value is written, so it keeps its old content, as with from_chars.
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    value = v;
    return {stop, std::errc()};
#endif
}

std::to_chars_result formatFixed(char* first, char* last, double v, int decimals) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, v, std::chars_format::fixed, decimals);
#else
    // printf's %f writes the exact binary value correctly rounded, as to_chars does; the
    // decimal point of the "C" locale is the only one this program ever runs with.
    const int n = std::snprintf(first, size_t(last - first), "%.*f", decimals, v);
    if (n < 0 || n >= last - first) return {last, std::errc::value_too_large};
    return {first + n, std::errc()};
#endif
}

double shortestDecimal(float v) {
    char buf[48];
#if defined(__cpp_lib_to_chars)
    auto r = std::to_chars(buf, buf + sizeof(buf) - 1, v);
    *r.ptr = '\0';
#else
    // The fewest significant digits that read back as v: the nearest decimal of that many
    // digits, which is the one to_chars picks too.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
#endif
    return std::strtod(buf, nullptr);
}

}  // namespace eng
