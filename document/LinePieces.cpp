#include "document/LinePieces.h"

#include "document/Cp932Codec.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace linepieces {

namespace {

static_assert(laterPieceProperty == QTextFormat::UserProperty + 1);

// The unit at `at` belongs to the one before it: the second half of a surrogate pair, a
// duplicate code's selector, or any part of what shows as one character with it (a variation
// selector beyond U+FFFF, a combining mark, a joined emoji), which the status bar counts as one.
// A lone low surrogate is a byte that was no UTF-8 (a stand-in), a character of its own.
bool continuesCharacter(QStringView text, qsizetype at)
{
    if ((text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate()) || Cp932Codec::isSelector(text[at].unicode()))
        return true;
    // Nothing below U+0300 joins a character before it, nor follows one that joins the next.
    if (at == 0 || (text[at].unicode() < 0x300 && text[at - 1].unicode() < 0x300))
        return false;
    // The grapheme rules look at a few characters on either side at most.
    constexpr qsizetype around = 32;
    const qsizetype from = std::max<qsizetype>(0, at - around);
    const QStringView window = text.sliced(from, std::min(text.size(), at + around) - from);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, window.data(), int(window.size()));
    graphemes.setPosition(int(at - from));
    return !graphemes.isAtBoundary();
}

} // namespace

bool isLaterPiece(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(laterPieceProperty);
}

QTextBlockFormat laterPieceFormat()
{
    QTextBlockFormat format;
    format.setProperty(laterPieceProperty, true);
    return format;
}

qsizetype pieceEnd(QStringView text, qsizetype start, qsizetype end)
{
    if (end >= text.size())
        return text.size();
    qsizetype cut = end;
    while (cut > start && continuesCharacter(text, cut))
        --cut;
    if (cut > start)
        return cut;
    for (cut = end; cut < text.size() && continuesCharacter(text, cut); ++cut) {
    }
    return cut;
}

void removePieceBreaks(QString &text, const std::vector<char> &laterPieces, int firstBlock)
{
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    size_t block = size_t(firstBlock);
    for (const char16_t *in = begin, *end = begin + text.size(); in != end; ++in) {
        if (*in == QChar::ParagraphSeparator && ++block < laterPieces.size() && laterPieces[block])
            continue;
        *out++ = *in;
    }
    text.resize(out - begin);
}

} // namespace linepieces
