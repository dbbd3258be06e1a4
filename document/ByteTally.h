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

    // While one lives, the document's changes are not counted: their maker knows the new lengths
    // and tells them with reset or setLineBytes.
    class Uncounted {
    public:
        explicit Uncounted(ByteTally &tally) : m_tally(tally) { ++m_tally.m_uncounted; }
        ~Uncounted() { --m_tally.m_uncounted; }
        Uncounted(const Uncounted &) = delete;
        Uncounted &operator=(const Uncounted &) = delete;

    private:
        ByteTally &m_tally;
    };

    // Lines are counted in this codec's bytes from now on; every line is counted again.
    void setCodec(const DocumentCodec &codec);
    // The whole text was replaced by lines of these lengths in this codec. Lengths that do not
    // fit the document's lines are not taken: its lines are counted instead.
    void reset(std::vector<int> lineBytes, const DocumentCodec &codec);
    // Lines of these lengths were added after the last line, each a line of its own.
    void appendLines(const std::vector<int> &lineBytes);
    // Line `index` was replaced, the number of lines kept: it now holds `bytes` bytes.
    void setLineBytes(int index, int bytes);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Appends the byte lengths of the lines from `first` to `last`.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out) const;
    void sumLines();

    QTextDocument *m_document;
    DocumentCodec m_codec;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    int m_uncounted = 0;
};
