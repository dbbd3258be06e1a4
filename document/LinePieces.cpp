#include "document/LinePieces.h"

#include "document/Cp932Codec.h"

#include <QTextBlock>
#include <QTextBlockFormat>

namespace linepieces {

namespace {

static_assert(joinedProperty == QTextFormat::UserProperty + 1);

// A character that belongs to the one before it.
bool continuesCharacter(QChar c)
{
    return c.isLowSurrogate() || Cp932Codec::isSelector(c.unicode());
}

} // namespace

bool isJoined(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(joinedProperty);
}

QTextBlockFormat joinedFormat()
{
    QTextBlockFormat format;
    format.setProperty(joinedProperty, true);
    return format;
}

qsizetype pieceEnd(QStringView text, qsizetype start, qsizetype end)
{
    if (end >= text.size())
        return text.size();
    qsizetype cut = end;
    while (cut > start && continuesCharacter(text[cut]))
        --cut;
    if (cut > start)
        return cut;
    for (cut = end; cut < text.size() && continuesCharacter(text[cut]); ++cut) {
    }
    return cut;
}

void joinPieces(QString &text, const std::vector<char> &joined, int firstBlock)
{
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = begin;
    size_t block = size_t(firstBlock);
    for (const char16_t *in = begin, *end = begin + text.size(); in != end; ++in) {
        if (*in == QChar::ParagraphSeparator && ++block < joined.size() && joined[block])
            continue;
        *out++ = *in;
    }
    text.resize(out - begin);
}

} // namespace linepieces
