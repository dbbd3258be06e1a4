#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// One conversion of the C library's iconv, from which the codecs read their tables once.
class Iconv {
public:
    Iconv(const char *to, const char *from);
    ~Iconv();
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    // Converts the whole input or returns an empty string.
    std::string convert(std::string_view in);
    // Converts one character of a stateless encoding: no reset or flush around it.
    std::string convertOne(std::string_view in);
    // For a conversion to UTF-16LE: the one UTF-16 unit the bytes convert to, or 0 for none, NUL,
    // more than one unit or a surrogate.
    char16_t convertToUnit(std::string_view in);

private:
    iconv_t m_cd;
};
