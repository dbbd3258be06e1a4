#pragma once

#include "document/DocumentCodec.h"

#include <QObject>

#include <vector>

class QTextBlock;
class QTextDocument;

// Keeps the byte length of a text document's whole text in its encoding, CR LF breaks included,
// up to date as the document changes: each line's length is kept and only the lines an edit
// touches are counted again, so reading the total never scans the document.
class ByteTally : public QObject {
    Q_OBJECT
public:
    explicit ByteTally(QTextDocument *document);

    qint64 textBytes() const;

    // Lines are counted in this codec's bytes from now on; every line is counted again.
    void setCodec(const DocumentCodec &codec);

    // The next change that replaces the whole text brings lines of these lengths in this codec,
    // already known.
    void expectWholeText(std::vector<int> lineBytes, const DocumentCodec &codec = DocumentCodec());

    // For edits whose lengths the editor knows: line `index` now holds `bytes` bytes, and while
    // changes are ignored, the changes that bring such lengths are not counted again.
    void setLineBytes(int index, int bytes);
    void setIgnoringChanges(bool ignoring) { m_ignoring = ignoring; }

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Appends the byte lengths of the lines from `first` to `last`.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out) const;

    QTextDocument *m_document;
    DocumentCodec m_codec;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    std::vector<int> m_expected;
    bool m_expecting = false;
    bool m_ignoring = false;
};
