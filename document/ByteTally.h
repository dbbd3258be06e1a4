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

    // The whole text was replaced by lines of these lengths. Lengths that do not fit the
    // document's lines are not taken: its lines are counted instead.
    void reset(std::vector<int> lineBytes);
    // Line `index` was replaced, the number of lines kept: it now holds `bytes` bytes.
    void setLineBytes(int index, int bytes);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Appends the byte lengths of the lines from `first` to `last`.
    void recount(const QTextBlock &first, const QTextBlock &last, std::vector<int> &out) const;
    void sumLines();

    QTextDocument *m_document;
    std::vector<int> m_lineBytes;
    qint64 m_lineBytesSum = 0;
    int m_uncounted = 0;
};
