/*
 * Marks a block with the line break that stands before it and reads the mark back, a missing
 * property counting as no break of its own.
 */
#include "document/LineBreakFormat.h"

#include "document/LinePieces.h"

#include <QTextBlock>
#include <QTextBlockFormat>

namespace linebreakformat {

// The header states the number without including Qt; the build stops if the two differ.
static_assert(breakProperty == QTextFormat::UserProperty + 2);

textlines::LineBreak ownBreak(const QTextBlock &block)
{
    return textlines::LineBreak(block.blockFormat().intProperty(breakProperty));
}

QTextBlockFormat formatAfter(textlines::LineBreak lineBreak)
{
    QTextBlockFormat format;
    if (lineBreak != textlines::LineBreak::None)
        format.setProperty(breakProperty, int(lineBreak));
    return format;
}

bool hasMarkedFormat(const QTextBlock &block)
{
    const QTextBlockFormat format = block.blockFormat();
    return format.boolProperty(linepieces::laterPieceProperty) || format.intProperty(breakProperty) != 0;
}

} // namespace linebreakformat
