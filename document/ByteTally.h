#pragma once

#include <QObject>

#include <vector>

class QTextBlock;
class QTextDocument;

// Keeps the Shift-JIS byte length of a text document's whole text, CR LF breaks included, up to
// date as the document changes: each line's length is kept and only the lines an edit touches
// are counted again, so reading the total never scans the document.
class ByteTally : public QObject {
    Q_OBJECT
public:
    explicit ByteTally(QTextDocument *document);

    qint64 textBytes() const;

    // The next change that replaces the whole text brings lines of these lengths, already known.
    void expectWholeText(std::vector<int> lineBytes);

    // For edits whose lengths the editor knows: line `index` now holds `bytes` bytes, and while
    // changes are ignored, the changes that bring such lengths are not counted again.
    void setLineBytes(int index, int bytes);
    void setIgnoringChanges(bool ignoring) { m_ignoring = ignoring; }

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Appends the byte lengths of the lines from `first` to `last`.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out) const;

    QTextDocument *m_document;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    std::vector<int> m_expected;
    bool m_expecting = false;
    bool m_ignoring = false;
};
