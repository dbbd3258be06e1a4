#pragma once

#include "document/DocumentCodec.h"

#include <QObject>

#include <vector>

class QTextBlock;
class QTextDocument;

// Keeps the byte length of a text document's whole text in its encoding, CR LF breaks included,
// up to date as the document changes: each block's length is kept and only the blocks an edit
// touches are counted again, so reading the total never scans the document. It also keeps which
// blocks are pieces that continue the line before them (LinePieces.h): no break stands there, and
// lines and blocks are counted apart.
class ByteTally : public QObject {
    Q_OBJECT
public:
    explicit ByteTally(QTextDocument *document);

    qint64 textBytes() const;

    // One flag for each block of the document: it continues the line of the block before it.
    const std::vector<char> &joinedBlocks() const { return m_joined; }
    int joinedCount() const { return m_joinedCount; }
    // The line that block `block` is part of.
    int lineOfBlock(int block) const;
    // The first block of line `line`; the number of blocks when there is no such line.
    int firstBlockOfLine(int line) const;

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
    // The whole text was replaced by lines of these lengths in this codec, each line one block.
    // Lengths that do not fit the document's blocks are not taken: its blocks are counted instead.
    void reset(std::vector<int> lineBytes, const DocumentCodec &codec);
    // Lines of these lengths were added after the last line, each a line of its own in one block.
    void appendLines(const std::vector<int> &lineBytes);
    // Block `index` was replaced, the number of blocks kept: it now holds `bytes` bytes.
    void setLineBytes(int index, int bytes);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Appends the byte lengths of the blocks from `first` to `last`, and whether each is joined.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out,
                 std::vector<char> &joined) const;
    void sumLines();
    // Some block format of the document is a piece's.
    bool hasJoinedFormat() const;
    // Appends whether each block from `first` to `last` is joined.
    void readJoined(const QTextBlock &first, const QTextBlock &last, std::vector<char> &joined) const;

    QTextDocument *m_document;
    DocumentCodec m_codec;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    std::vector<char> m_joined;
    int m_joinedCount = 0;
    int m_uncounted = 0;
};
