#pragma once

#include "document/Cp932Codec.h"

#include <QChar>
#include <QString>
#include <QStringView>

// The first step of reducing text from outside (typing, paste, drop) to what a codec of the
// Shift-JIS family stores: CR LF and a lone CR become LF; a character that `holds` stays, one
// that `substitute` gives a stored character for becomes it; a selector stays after the character
// it marks a second code of (`marks`); every other character, a surrogate pair as one, becomes
// '?'. What stand-ins may stay is each codec's own check, after this one.
template <typename Holds, typename Substitute, typename Marks>
QString storableCharacters(QStringView text, Holds holds, Substitute substitute, Marks marks)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else if (holds(c)) {
            out += QChar(c);
        } else if (const char16_t substituted = substitute(c)) {
            out += QChar(substituted);
        } else if (Cp932Codec::isSelector(c) && !out.isEmpty() && marks(out.back().unicode(), c)) {
            out += QChar(c);
        } else if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode())) {
            // the pair already became one '?'
        } else {
            out += u'?';
        }
    }
    return out;
}
