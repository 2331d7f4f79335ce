/*
 * Reads a floating-point number from a character range with std::from_chars, or, where the library
 * lacks it, with strtod_l on a copy held to the same grammar.
 */
#include "eng/NumberText.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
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

}  // namespace eng
