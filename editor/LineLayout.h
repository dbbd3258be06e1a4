#pragma once

#include <QPlainTextDocumentLayout>

// The editing area's line layout: Qt's plain-text layout, except for how the text width is kept
// and how lines are wrapped.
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
    // The view shows the text `width` pixels wide. Unwrapped lines keep their layout; wrapped ones
    // are laid out again as they are next shown. Qt's own text width would lay out every line of
    // the document at once.
    void setViewWidth(qreal width) { m_viewWidth = width; }
    // Lines are wrapped at the view's width (at word boundaries, or anywhere in a word too long),
    // or never. A change lets go of every line's layout; each is laid out again when it is shown.
    void setWrapped(bool wrapped);
    bool wrapped() const { return m_wrapped; }

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    void layOut(const QTextBlock &block) const;
    // The width each line of a block is laid out in.
    qreal lineWidth() const;
    // The block's layout is one made for the present wrap and width.
    bool laidOutForWidth(const QTextBlock &block) const;

    // The widest unwrapped line laid out.
    mutable qreal m_width = 0;
    qreal m_viewWidth = 0;
    bool m_wrapped = false;
    mutable bool m_reportingSize = false;
};
