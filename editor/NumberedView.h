#pragma once

#include <QtGlobal>

class DocumentText;
class QTextBlock;

// What the line-number margin reads of the editing area beside it: the text, the blocks in
// sight and how they are drawn.
class NumberedView {
public:
    virtual const DocumentText &numberedText() const = 0;
    // The first block in sight, and the top of it in the view.
    virtual QTextBlock firstBlockShown() const = 0;
    virtual qreal firstBlockTop() const = 0;
    // How high `block` is drawn.
    virtual qreal blockHeight(const QTextBlock &block) const = 0;

protected:
    ~NumberedView() = default;
};
