#pragma once

#include "document/Cp932Codec.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

// What the tests of the Shift-JIS family's codecs write bytes and text with.

inline std::string bytesOf(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

inline std::string bytesOf(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// "8A BF " for the bytes 8A BF: how a failed check names the bytes.
inline std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
        out += ' ';
    }
    return out;
}

inline QString units(std::initializer_list<char16_t> values)
{
    QString out;
    for (char16_t v : values)
        out += QChar(v);
    return out;
}

// The stand-in of a byte that is no character.
constexpr char16_t standIn(int byte)
{
    return char16_t(Cp932Codec::standInBase + byte);
}

inline bool hasStandIn(const QString &text)
{
    for (QChar c : text)
        if (Cp932Codec::isStandIn(c.unicode()))
            return true;
    return false;
}

// Up to `longest` characters picked at random from the pool.
inline QString randomText(const QString &pool, std::mt19937 &random, int longest = 32)
{
    std::uniform_int_distribution<int> length(0, longest);
    std::uniform_int_distribution<qsizetype> pick(0, pool.size() - 1);
    QString text;
    for (int i = length(random); i > 0; --i)
        text += pool[pick(random)];
    return text;
}
