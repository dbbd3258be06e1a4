/*
 * Converts one line at a time, in either direction, in a single pass over its bytes with a current
 * Mode that starts at Ascii, so no state carries from one line to the next. toEightBit lets
 * escapes set the mode and moves it into the bytes' high bits; fromEightBit reads the mode from
 * those bits and writes an escape where it changes.
 */
#include "bytes/Iso2022Jp.h"

namespace iso2022jp {

namespace {

enum class Mode { Ascii, TwoByte, Katakana };

constexpr char escape = '\x1b';

bool isGraphic(unsigned char b)
{
    return b >= 0x21 && b <= 0x7E;
}

} // namespace

bool toEightBit(std::string_view line, std::string &out)
{
    Mode mode = Mode::Ascii;
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b == static_cast<unsigned char>(escape)) {
            // An escape cut short by the line's end gives a shorter view, which matches no
            // sequence and fails.
            const std::string_view sequence = line.substr(i + 1, 2);
            if (sequence == "(B" || sequence == "(J")
                mode = Mode::Ascii;
            else if (sequence == "$B" || sequence == "$@")
                mode = Mode::TwoByte;
            else if (sequence == "(I")
                mode = Mode::Katakana;
            else
                return false;
            i += 2;
        } else if (b >= 0x80) {
            return false;
        } else if (mode == Mode::Ascii) {
            out.push_back(char(b));
        } else if (mode == Mode::Katakana) {
            // The range maps onto A1 to DF: 31 becomes 8E B1.
            if (b < 0x21 || b > 0x5F)
                return false;
            out.push_back('\x8e');
            out.push_back(char(b | 0x80));
        } else {
            // A space, control or ESC in either position also fails; 24 22 passes and becomes A4
            // A2.
            if (i + 1 >= line.size() || !isGraphic(b) || !isGraphic(static_cast<unsigned char>(line[i + 1])))
                return false;
            out.push_back(char(b | 0x80));
            out.push_back(char(line[++i] | 0x80));
        }
    }
    return true;
}

void fromEightBit(std::string_view line, std::string &out)
{
    Mode mode = Mode::Ascii;
    const auto enter = [&](Mode wanted) {
        if (mode == wanted)
            return;
        mode = wanted;
        out.push_back(escape);
        out.append(wanted == Mode::Ascii ? "(B" : wanted == Mode::TwoByte ? "$B" : "(I");
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            enter(Mode::Ascii);
            out.push_back(char(b));
        } else if (b == 0x8E && i + 1 < line.size()) {
            enter(Mode::Katakana);
            out.push_back(char(line[++i] & 0x7F));
        } else if (i + 1 < line.size()) {
            enter(Mode::TwoByte);
            out.push_back(char(b & 0x7F));
            out.push_back(char(line[++i] & 0x7F));
        }
    }
    // Adds nothing when the line is empty or already ends in ASCII.
    enter(Mode::Ascii);
}

} // namespace iso2022jp
