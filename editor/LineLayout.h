#pragma once

#include <QPlainTextDocumentLayout>

// The editing area's line layout: Qt's plain-text layout for lines that are never wrapped, except
// for how the text width is kept.
// Qt's layout remembers its widest laid-out line, and when that line is laid out again narrower it
// lays out every line of the document to find the next widest: on a million lines a second and
// some 300 MB, after any edit that shortens that line, and the swap shortens them all. Here lines
// are laid out the same way, and the text width only grows until the whole text is replaced, as in
// editors that keep the scroll width of the widest line seen.
class LineLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit LineLayout(QTextDocument *document);

    QRectF blockBoundingRect(const QTextBlock &block) const override;
    QSizeF documentSize() const override;
    // The text's frame: as wide as the view, or as the widest line where that is wider. The view
    // repaints a changed selection across it.
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    // The view shows the text `width` pixels wide. Lines are never wrapped, so nothing is laid out
    // again: Qt's own text width would lay out every line of the document.
    void setViewWidth(qreal width) { m_viewWidth = width; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layOut(const QTextBlock &block) const;

    mutable qreal m_width = 0;
    qreal m_viewWidth = 0;
    mutable bool m_reportingSize = false;
};
