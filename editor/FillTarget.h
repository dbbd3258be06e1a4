#pragma once

#include <QString>

#include <optional>
#include <vector>

// Where a FileFill puts a file's text: the editing area, as the fill sees it.
class FillTarget {
public:
    // A new text in the document's codec in place of the old one: not undoable, unmodified, the
    // caret at its start. The tally takes the lines' lengths when they are known, and counts the
    // lines once otherwise; the selection-change event is left to the caller. `ownBreaks` holds,
    // for each line, the break before it where that is not the document's (or is empty).
    virtual void replaceText(const QString &text, std::optional<std::vector<int>> lineBytes,
                             const std::vector<char> &ownBreaks) = 0;
    // Lines split by '\n', of these byte lengths, added after the last line; with
    // `continuesLastLine` the first of them continues it, otherwise each is a line of its own.
    // `ownBreaks` as for replaceText. Not undoable, and the caret and the view stay where they were.
    virtual void appendLines(const QString &text, const std::vector<int> &lineBytes,
                             const std::vector<char> &ownBreaks, bool continuesLastLine) = 0;

protected:
    ~FillTarget() = default;
};
