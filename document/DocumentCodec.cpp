#include "document/DocumentCodec.h"

#include "document/Cp932Codec.h"
#include "document/Utf8Codec.h"

#include <QChar>

#include <algorithm>

using zelvar::Encoding;

QString DocumentCodec::name() const
{
    switch (m_encoding) {
    case Encoding::ShiftJis:
        break;
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8 (BOM)");
    }
    return QStringLiteral("Shift-JIS");
}

std::string_view DocumentCodec::mark() const
{
    return zelvar::fileMark(m_encoding);
}

const char *DocumentCodec::mimeType() const
{
    return isUtf8() ? "application/x-zelvar-utf-8" : "application/x-zelvar-shift-jis";
}

char16_t *DocumentCodec::decodeTo(std::string_view bytes, char16_t *out) const
{
    return isUtf8() ? Utf8Codec::decodeTo(bytes, out) : Cp932Codec::instance().decodeTo(bytes, out);
}

char *DocumentCodec::encodeTo(QStringView text, char *out) const
{
    return isUtf8() ? Utf8Codec::encodeTo(text, out) : Cp932Codec::instance().encodeTo(text, out);
}

QString DocumentCodec::decode(std::string_view bytes) const
{
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t *begin = reinterpret_cast<char16_t *>(out.data());
    out.resize(decodeTo(bytes, begin) - begin);
    return out;
}

QByteArray DocumentCodec::encode(QStringView text) const
{
    QByteArray out(text.size() * maxBytesPerUnit(), Qt::Uninitialized);
    out.resize(encodeTo(text, out.data()) - out.data());
    return out;
}

int DocumentCodec::byteLength(char16_t c) const
{
    return isUtf8() ? Utf8Codec::byteLength(c) : Cp932Codec::instance().byteLength(c);
}

bool DocumentCodec::isMarker(char16_t c) const
{
    return !isUtf8() && Cp932Codec::isSelector(c);
}

QString DocumentCodec::storable(QStringView text, char16_t next) const
{
    return isUtf8() ? Utf8Codec::storable(text, next) : Cp932Codec::instance().storable(text, next);
}

bool DocumentCodec::isStandIn(char16_t c) const
{
    return isUtf8() ? Utf8Codec::isStandIn(c) : Cp932Codec::isStandIn(c);
}

qsizetype DocumentCodec::joinedStandIns(QStringView line, qsizetype at) const
{
    qsizetype run = at;
    while (run > 0 && isStandIn(line[run - 1].unicode()))
        --run;
    if (run == at || at == line.size())
        return 0;
    // The stand-ins around `at` are read back between characters that start and end where they
    // do now: one before them, up to two after, each whole with its second half or its marker.
    const auto continues = [&](qsizetype i) {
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
    std::vector<Unheld> found;
    if (isUtf8())
        return found;
    const bool fromUtf8 = from && from->isUtf8();
    const Cp932Codec &codec = Cp932Codec::instance();
    const char16_t *chars = text.utf16();
    const qsizetype size = text.size();
    // In UTF-8 text, a Shift-JIS stand-in is a private-use character, and a selector is held
    // only where Shift-JIS keeps it as the marker of a second code.
    const auto heldFromUtf8 = [&](qsizetype i) {
        if (Cp932Codec::isStandIn(chars[i]))
            return false;
        if (!Cp932Codec::isSelector(chars[i]))
            return true;
        return i > 0 && codec.storable(text.sliced(i - 1, 2)) == text.sliced(i - 1, 2);
    };
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = chars[i];
        // A byte that was no UTF-8 character stays that byte; lines may be split by U+2029, as
        // the editing area holds them.
        if ((codec.holds(char16_t(c)) && (!fromUtf8 || heldFromUtf8(i))) || Utf8Codec::isStandIn(char16_t(c))
            || c == QChar::ParagraphSeparator)
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(chars[i + 1]))
            c = QChar::surrogateToUcs4(char16_t(c), chars[++i]);
        const auto it = std::find_if(found.begin(), found.end(), [c](const Unheld &u) { return u.character == c; });
        if (it != found.end())
            ++it->count;
        else
            found.push_back({c, 1});
    }
    return found;
}

QString DocumentCodec::convertFrom(QStringView text, const DocumentCodec &from) const
{
    if (from.isUtf8() == isUtf8())
        return text.toString();
    // A byte that was no character shows as the stand-in of the encoding it was read in.
    const auto standInByte = [&](char16_t c) -> int {
        if (from.isUtf8())
            return Utf8Codec::isStandIn(c) ? c - Utf8Codec::standInBase : -1;
        return Cp932Codec::isStandIn(c) ? c - Cp932Codec::standInBase : -1;
    };
    const char16_t standInBase = isUtf8() ? Utf8Codec::standInBase : Cp932Codec::standInBase;
    QString mapped;
    mapped.reserve(text.size());
    for (const QChar c : text) {
        // A Shift-JIS stand-in can be an ASCII byte (the second of an undefined code): in UTF-8
        // that byte is a character of its own.
        if (const int byte = standInByte(c.unicode()); byte > 0 && byte < 0x80)
            mapped += QChar(char16_t(byte));
        else if (byte >= 0)
            mapped += QChar(char16_t(standInBase + byte));
        else if (from.isUtf8() && Cp932Codec::isStandIn(c.unicode()))
            mapped += u'?'; // a private-use character, which Shift-JIS would write as a raw byte
        else if (!from.isMarker(c.unicode()))
            mapped += c;
    }
    return storable(mapped);
}
