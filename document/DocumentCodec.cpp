#include "document/DocumentCodec.h"

#include "document/Cp932Codec.h"
#include "document/EucJpCodec.h"
#include "document/Iso2022JpCodec.h"
#include "document/Utf16Codec.h"
#include "document/Utf8Codec.h"

#include <QChar>

#include <algorithm>
#include <utility>

using zelvar::Encoding;

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

} // namespace

bool DocumentCodec::isUnicode() const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
    case Encoding::EucJp:
    case Encoding::Iso2022Jp:
        return false;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        break;
    }
    return true;
}

QString DocumentCodec::name() const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 (BOM)");
    case Encoding::Utf16Le:
        return QStringLiteral("UTF-16LE");
    case Encoding::Utf16LeBom:
        return QStringLiteral("UTF-16LE (BOM)");
    case Encoding::Utf16Be:
        return QStringLiteral("UTF-16BE");
    case Encoding::Utf16BeBom:
        return QStringLiteral("UTF-16BE (BOM)");
    case Encoding::EucJp:
        return QStringLiteral("EUC-JP");
    case Encoding::Iso2022Jp:
        return QStringLiteral("ISO-2022-JP");
    }
    return QStringLiteral("Shift-JIS");
}

std::string_view DocumentCodec::mark() const
{
    return zelvar::fileMark(m_encoding);
}

textlines::Units DocumentCodec::units() const
{
    return textlines::unitsOf(m_encoding);
}

const char *DocumentCodec::mimeType() const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return "application/x-zelvar-utf-8";
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
        return "application/x-zelvar-utf-16le";
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return "application/x-zelvar-utf-16be";
    case Encoding::EucJp:
        return "application/x-zelvar-euc-jp";
    case Encoding::Iso2022Jp:
        return "application/x-zelvar-iso-2022-jp";
    }
    return "application/x-zelvar-shift-jis";
}

// encode() allocates this much and encodeTo() is given no size to check, so a bound that is too
// low would mean writing past the buffer.
qsizetype DocumentCodec::maxBytes(qsizetype units) const
{
    // A break takes at most two bytes, in UTF-16 four; ISO-2022-JP's escapes add at most three
    // bytes to each character, and three to the end of a line.
    switch (m_encoding) {
    case Encoding::ShiftJis:
        return 2 * units;
    case Encoding::Iso2022Jp:
        return Iso2022JpCodec::maxBytes(units);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return 4 * units;
    default:
        return 3 * units;
    }
}

char16_t *DocumentCodec::decodeTo(std::string_view bytes, char16_t *out) const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return Utf8Codec::decodeTo(bytes, out);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return Utf16Codec(units() == textlines::Units::Utf16Be).decodeTo(bytes, out);
    case Encoding::EucJp:
        return EucJpCodec::instance().decodeTo(bytes, out);
    case Encoding::Iso2022Jp:
        return Iso2022JpCodec::instance().decodeTo(bytes, out);
    }
    return Cp932Codec::instance().decodeTo(bytes, out);
}

char *DocumentCodec::encodeTo(QStringView text, char *out) const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return Utf8Codec::encodeTo(text, out);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return Utf16Codec(units() == textlines::Units::Utf16Be).encodeTo(text, out);
    case Encoding::EucJp:
        return EucJpCodec::instance().encodeTo(text, out);
    case Encoding::Iso2022Jp:
        return Iso2022JpCodec::instance().encodeTo(text, out);
    }
    return Cp932Codec::instance().encodeTo(text, out);
}

QString DocumentCodec::decode(std::string_view bytes) const
{
    // One unit for each byte is all the room there is, which the codecs behind decodeTo() must
    // respect. UTF-8 turns three bytes into one unit and four into two.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

QByteArray DocumentCodec::encode(QStringView text) const
{
    QByteArray out(maxBytes(text.size()), Qt::Uninitialized);
    out.resize(encodeTo(text, out.data()) - out.data());
    return out;
}

// The previous character matters to EUC-JP alone. ISO-2022-JP gets the Shift-JIS length, without
// escapes, because those depend on the characters around; lineBytes() asks its codec about the
// whole line instead.
int DocumentCodec::byteLength(char16_t c, char16_t previous) const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
    case Encoding::Iso2022Jp:
        break;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return Utf8Codec::byteLength(c);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return Utf16Codec::byteLength(c);
    case Encoding::EucJp:
        return EucJpCodec::instance().byteLength(c, previous);
    }
    return Cp932Codec::instance().byteLength(c);
}

qsizetype DocumentCodec::lineBytes(QStringView line) const
{
    // byteLength summed, with the encoding chosen once for the line rather than at each unit.
    const auto sum = [line](auto &&length) {
        qsizetype bytes = 0;
        for (const QChar c : line)
            bytes += length(c.unicode());
        return bytes;
    };
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Iso2022Jp:
        return Iso2022JpCodec::instance().lineBytes(line);
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return sum(Utf8Codec::byteLength);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return sum(Utf16Codec::byteLength);
    case Encoding::EucJp: {
        const EucJpCodec &codec = EucJpCodec::instance();
        // Starting from 0 at the head of the line, exchange() hands over the character before and
        // stores the current one: for "AB" the codec is asked about A after 0, then about B after
        // A.
        char16_t previous = 0;
        return sum([&codec, &previous](char16_t c) { return codec.byteLength(c, std::exchange(previous, c)); });
    }
    }
    const Cp932Codec &codec = Cp932Codec::instance();
    return sum([&codec](char16_t c) { return codec.byteLength(c); });
}

// Different escape sequences can spell the same ISO-2022-JP text, so a line may come back with
// other bytes when it is encoded again. The bytes are tested only if countsByUnit() is false.
bool DocumentCodec::keepsLine(std::string_view bytes) const
{
    return countsByUnit() || Iso2022JpCodec::instance().roundTrips(bytes);
}

// In Unicode text U+FE00 to U+FE0F are ordinary variation selectors; they mark a duplicate code
// only in the other family.
bool DocumentCodec::isMarker(char16_t c) const
{
    return !isUnicode() && Cp932Codec::isSelector(c);
}

QString DocumentCodec::storable(QStringView text, char16_t next) const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        return Utf8Codec::storable(text, next);
    case Encoding::Utf16Le:
    case Encoding::Utf16LeBom:
    case Encoding::Utf16Be:
    case Encoding::Utf16BeBom:
        return Utf16Codec::storable(text);
    case Encoding::EucJp:
        return EucJpCodec::instance().storable(text, next);
    case Encoding::Iso2022Jp:
        return Iso2022JpCodec::instance().storable(text, next);
    }
    return Cp932Codec::instance().storable(text, next);
}

bool DocumentCodec::isStandIn(char16_t c) const
{
    if (!isUnicode())
        return Cp932Codec::isStandIn(c);
    return isUtf16() ? Utf16Codec::isStandIn(c) : Utf8Codec::isStandIn(c);
}

int DocumentCodec::standInByte(QStringView text, qsizetype i) const
{
    const char16_t c = text[i].unicode();
    if (!isStandIn(c))
        return -1;
    if (!isUnicode())
        return c - Cp932Codec::standInBase;
    // The second half of a character beyond U+FFFF is no stand-in.
    if (i > 0 && text[i - 1].isHighSurrogate())
        return -1;
    return c - Utf8Codec::standInBase;
}

char16_t DocumentCodec::standInFor(unsigned char byte, const DocumentCodec &from) const
{
    if (isUtf16())
        return from.isUtf16() ? char16_t(Utf16Codec::standInBase + byte) : replacementCharacter;
    if (!isUnicode()) {
        if (m_encoding != Encoding::Iso2022Jp)
            return char16_t(Cp932Codec::standInBase + byte);
        return byte != 0 && byte < 0x80 ? char16_t(byte) : replacementCharacter;
    }
    // UTF-8 reads an ASCII byte as its character, and has a stand-in for NUL and the others.
    return byte != 0 && byte < 0x80 ? char16_t(byte) : char16_t(Utf8Codec::standInBase + byte);
}

qsizetype DocumentCodec::fusedStandIns(QStringView line, qsizetype at) const
{
    qsizetype run = at;
    while (run > 0 && isStandIn(line[run - 1].unicode()))
        --run;
    if (run == at || at == line.size())
        return 0;
    // The stand-ins around `at` are read back between characters that start and end where they
    // do now: one before them, up to two after, each whole with its second half or its marker.
    const auto continues = [&](qsizetype i) {
        // Reads the unit before i, so i must be above 0: the first loop tests start for that, and
        // end is never below the position, which is above 0 once a run was found.
        return isMarker(line[i].unicode()) || (line[i].isLowSurrogate() && line[i - 1].isHighSurrogate());
    };
    qsizetype start = run > 0 ? run - 1 : 0;
    while (start > 0 && continues(start))
        --start;
    qsizetype end = at;
    while (end < line.size() && isStandIn(line[end].unicode()))
        ++end;
    end = std::min(end + 2, line.size());
    while (end < line.size() && continues(end))
        ++end;
    const QStringView around = line.sliced(start, end - start);
    const QByteArray bytes = encode(around);
    return decode(std::string_view(bytes.constData(), size_t(bytes.size()))) == around ? 0 : at - run;
}

std::vector<DocumentCodec::Unheld> DocumentCodec::unheld(QStringView text, std::optional<DocumentCodec> from) const
{
    const DocumentCodec source = from.value_or(*this);
    std::vector<Unheld> found;
    const auto note = [&found](char32_t c) {
        const auto it = std::find_if(found.begin(), found.end(), [c](const Unheld &u) { return u.character == c; });
        if (it != found.end())
            ++it->count;
        else
            found.push_back({c, 1});
    };
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    if (isUnicode()) {
        // Every character is held; a byte that was no character only where it stays a byte.
        if (source.encoding() == m_encoding)
            return found;
        for (qsizetype i = 0; i < size; ++i) {
            if (const int byte = source.standInByte(text, i); byte >= 0 && standInFor(uchar(byte), source) == replacementCharacter)
                note(replacementCharacter);
        }
        return found;
    }
    const bool fromUnicode = source.isUnicode();
    // In Unicode text, a stand-in of this family is a private-use character, and a selector is
    // held only where this encoding keeps it as the marker of a second code.
    const auto heldFromUnicode = [&](qsizetype i) {
        if (Cp932Codec::isStandIn(chars[i]))
            return false;
        if (!Cp932Codec::isSelector(chars[i]))
            return true;
        // The selector is tried together with its base: if storable() leaves the two units alone,
        // they name a duplicate code here. A selector at the start of the text has no base and is
        // not held.
        return i > 0 && storable(text.sliced(i - 1, 2)) == text.sliced(i - 1, 2);
    };
    const auto holds = [this](char16_t c) {
        switch (m_encoding) {
        case Encoding::EucJp:
            return EucJpCodec::instance().holds(c);
        case Encoding::Iso2022Jp:
            return Iso2022JpCodec::instance().holds(c);
        default:
            return Cp932Codec::instance().holds(c);
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = chars[i];
        // Lines may be split by U+2029, as the editing area holds them.
        if (c == QChar::ParagraphSeparator)
            continue;
        if (const int byte = source.standInByte(text, i); byte >= 0) {
            if (standInFor(uchar(byte), source) == replacementCharacter)
                note(replacementCharacter);
            continue;
        }
        // A byte that was no UTF-8 stays that byte.
        if (Utf8Codec::isStandIn(char16_t(c)))
            continue;
        if (Cp932Codec::isStandIn(char16_t(c)) || Cp932Codec::isSelector(char16_t(c))) {
            if (fromUnicode ? heldFromUnicode(i) : holds(char16_t(c)))
                continue;
        } else if (holds(char16_t(c))) {
            continue;
        }
        // A pair counts as one character: U+D83D U+DE00 is noted as U+1F600. Moving i past the
        // second half also keeps it from being looked at by itself.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), chars[++i]);
        note(c);
    }
    return found;
}

QString DocumentCodec::convertFrom(QStringView text, const DocumentCodec &from) const
{
    if (from.encoding() == m_encoding)
        return text.toString();
    const bool sameFamily = from.isUnicode() == isUnicode();
    if (sameFamily && isUnicode() && !isUtf16() == !from.isUtf16())
        return text.toString(); // UTF-8 with and without mark, UTF-16 of either byte order
    QString mapped;
    mapped.reserve(text.size());
    // Characters go through storable() a run at a time; the bytes that were no character are
    // mapped as bytes, never judged as text from outside would be.
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            mapped += storable(text.sliced(runStart, end - runStart));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int byte = from.standInByte(text, i);
        // A selector says which of several codes was used, which means nothing in Unicode text, so
        // it goes. Between two encodings that are not Unicode it stays in the run, next to its
        // base, and storable() judges the two together.
        const bool dropped = byte < 0 && from.isMarker(c) && !sameFamily;
        // A private-use character of Unicode text, which this family would write as a raw byte.
        const bool privateUse = byte < 0 && from.isUnicode() && !isUnicode() && Cp932Codec::isStandIn(c);
        if (byte < 0 && !dropped && !privateUse)
            continue;
        flush(i);
        runStart = i + 1;
        if (byte >= 0)
            mapped += QChar(standInFor(uchar(byte), from));
        else if (privateUse)
            mapped += u'?';
    }
    // The text after the last such unit, or all of it if there was none, is still to be added.
    flush(text.size());
    return mapped;
}
