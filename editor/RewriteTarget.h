#pragma once

class DocumentText;
class LineRewrite;

// What a LineRewrite rewrites: the editing area, as the rewrite sees it.
class RewriteTarget {
public:
    // The text the rewrite reads and writes.
    virtual DocumentText &rewrittenText() = 0;
    // The rewrite opens: the area's line reads and writes go through it until it closes.
    virtual void rewriteOpened(LineRewrite &rewrite) = 0;
    // It closes; the caret goes to `caret` where given, and the selection change is sent once.
    virtual void rewriteClosed(int caret) = 0;
    // The caret stays where it is.
    static constexpr int caretStays = -1;

protected:
    ~RewriteTarget() = default;
};
