/*
 * Converts short strings through one iconv descriptor held for the object's life; its shift state
 * outlasts a call, so convert() resets it first, while convertOne() carries on from it.
 */
#include "document/Iconv.h"

#include <stdexcept>

Iconv::Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
{
    if (m_cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
}

Iconv::~Iconv()
{
    iconv_close(m_cd);
}

std::string Iconv::convert(std::string_view in)
{
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    // Adds whatever sequence returns a stateful encoding to its initial state, so the result
    // stands alone; it must fit in the same 16 bytes.
    if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return {};
    return std::string(buffer, outPtr);
}

std::string Iconv::convertOne(std::string_view in)
{
    char buffer[16];
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    return std::string(buffer, outPtr);
}

char16_t Iconv::convertToUnit(std::string_view in)
{
    const std::string u = convert(in);
    if (u.size() != 2)
        return 0;
    // The low byte comes first: bytes 0x42 0x30 give 0x3042. A surrogate half is no character
    // alone, so it gives 0.
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(u[0]) | static_cast<unsigned char>(u[1]) << 8);
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return c;
}
