#pragma once

#include <QTextCursor>

class QString;
class QTextDocument;
class ReplacePattern;

// Finds `what` in `document`, going down from the end of `selection` (or its caret) or up from
// its start; the search stops at the end or the start of the text instead of wrapping round.
// Going up, a hit ends at or before the selection's start.
// Case counts only with `matchCase`; with `wholeWord` a hit must not be part of a longer word.
// A hit never parts a duplicate code's character from its selector: one that ends on the
// character takes the selector too.
// Returns a cursor selecting the hit, or a null cursor when there is none or `what` is empty.
QTextCursor findText(const QTextDocument *document, const QTextCursor &selection,
                     const QString &what, bool wholeWord, bool matchCase, bool down);

// The same for the replace box's `pattern`: text as findText finds it; a regular expression line
// by line by the same rules, a hit never reaching into the next line. An empty hit (of a
// pattern such as "^") where the caret stands is passed over.
QTextCursor findPattern(const QTextDocument *document, const QTextCursor &selection, const ReplacePattern &pattern,
                        bool down);
