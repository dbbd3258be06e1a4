#pragma once

#include <QString>
#include <QStringView>

class QTextCursor;
class QTextDocument;

// Text goes into the document as lines: each line break a block that starts a line, and each
// line that would grow longer than linepieces::longestWholeLine held as pieces of
// linepieces::pieceLength characters (see LinePieces.h). Text from a file enters the document
// through appendLines, and text that may hold line breaks or very long lines is inserted through
// insertLines.

// `text` with each line break in it (CR LF, CR, LF or U+2029) as the '\n' that insertLines takes.
QString withLineFeeds(QString text);

// Inserts `text`, lines split by '\n', at `cursor` (after taking out its selection) as one edit.
// The first line continues the block the cursor is in; a line that makes that block longer than
// a whole line may be is held in pieces from there on.
void insertLines(QTextCursor &cursor, QStringView text);

// Appends `text`, lines split by '\n', at the end of `document`, as one edit; a text read from a
// file in slices goes in slice after slice. With `continuesLastLine` its first line continues the
// document's last line (a slice that ended inside a line); otherwise it starts a line of its own,
// after a line break unless the document is empty. Undo and the modified flag are left as the
// document has them; the byte tally counts the new text from the document's change.
void appendLines(QTextDocument &document, QStringView text, bool continuesLastLine);
// The same for a whole string, which goes in without a copy of its own where it needs no pieces.
void appendLines(QTextDocument &document, const QString &text, bool continuesLastLine);
