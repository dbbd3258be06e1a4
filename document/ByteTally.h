#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"

#include <QObject>

#include <vector>

class QTextBlock;
class QTextDocument;

// Keeps the byte length of a text document's whole text in its encoding, line breaks included,
// up to date as the document changes: each block's length is kept and only the blocks an edit
// touches are counted again, so reading the total never scans the document. It also keeps which
// blocks are the later pieces of a long line (LinePieces.h): no break stands there, and
// lines and blocks are counted apart; and which blocks start a line after a break of its own
// rather than the document's break (LineBreakFormat.h).
class ByteTally : public QObject {
    Q_OBJECT
public:
    explicit ByteTally(QTextDocument *document);

    qint64 textBytes() const;

    // The break of the document's lines, but those with a break of their own; the break of the
    // lines the user makes. CR LF until told otherwise.
    textlines::LineBreak documentBreak() const { return m_break; }
    void setDocumentBreak(textlines::LineBreak lineBreak) { m_break = lineBreak; }
    // One entry for each block: the break before it where that is its own (a
    // textlines::LineBreak), None where it is the document's, or no break stands there.
    const std::vector<char> &ownBreaks() const { return m_own; }
    int ownBreakCount() const { return m_ownCount; }
    // Some block is a piece or starts a line after a break of its own: a block Qt makes by
    // copying its format would be wrong.
    bool hasMarkedBlocks() const { return m_laterPieceCount > 0 || m_ownCount > 0; }
    // Every block's format is read again: formats changed without a change of text, which Qt
    // does not report.
    void readMarksAgain();

    // One flag for each block of the document: it is a later piece of a long line.
    const std::vector<char> &laterPieces() const { return m_laterPieces; }
    int laterPieceCount() const { return m_laterPieceCount; }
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
    // The whole text was replaced by lines of these lengths in this codec, each line one block,
    // with the breaks of their own before them in `ownBreaks` (one entry for each line, or none
    // when no line has one). Lengths that do not fit the document's blocks are not taken: its
    // blocks are counted instead.
    void reset(std::vector<int> lineBytes, const DocumentCodec &codec, const std::vector<char> &ownBreaks = {});
    // Lines of these lengths were added after the last line, each a line of its own in one block,
    // the same for `ownBreaks`.
    void appendLines(const std::vector<int> &lineBytes, const std::vector<char> &ownBreaks = {});
    // Block `index` was replaced, the number of blocks kept: it now holds `bytes` bytes.
    void setLineBytes(int index, int bytes);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Gives the blocks whose marks a change took away their marks back (see onContentsChange).
    void restoreLostMarks();
    // Appends the byte lengths of the blocks from `first` to `last`, and whether each is a later piece.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out,
                 std::vector<char> &laterPieces, std::vector<char> &own) const;
    void sumLines();
    // The bytes of a break (a textlines::LineBreak) in the codec's encoding.
    qint64 breakLength(char lineBreak) const;
    // Some block format of the document is a piece's or carries a break of its own.
    bool hasMarkedFormat() const;
    // Appends whether each block from `first` to `last` is a later piece, and its own break.
    void readMarks(const QTextBlock &first, const QTextBlock &last, std::vector<char> &laterPieces,
                   std::vector<char> &own) const;

    QTextDocument *m_document;
    DocumentCodec m_codec;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    std::vector<char> m_laterPieces;
    int m_laterPieceCount = 0;
    textlines::LineBreak m_break = textlines::LineBreak::CrLf;
    std::vector<char> m_own;
    int m_ownCount = 0;
    qint64 m_ownBytes = 0;
    int m_uncounted = 0;
    // Blocks whose marks the change being reported took away: a later piece's (`laterPiece`), or a break
    // of its own (`own`, a textlines::LineBreak).
    struct LostMark {
        int block;
        bool laterPiece;
        char own;
    };
    std::vector<LostMark> m_lostMarks;
};
