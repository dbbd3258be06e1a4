#pragma once

#include "bytes/Encoding.h"

#include <QString>

#include <optional>

class DocumentText;
class LineRewrite;
class RewriteTarget;

// What the area's lines (EditLines) read, write, open and save through: the editing area, as
// they see it.
class LinesTarget {
public:
    virtual DocumentText &linesText() const = 0;
    // The rewrite open on the area, if one is: the lines are read and written through it.
    virtual LineRewrite *openRewrite() const = 0;
    // The area as a rewrite of a line alone opens on it.
    virtual RewriteTarget &rewriteTarget() = 0;
    // See EditLines::LoadFromFile and SaveToFile.
    virtual void loadFile(const QString &path, std::optional<zelvar::Encoding> encoding) = 0;
    virtual void saveFile(const QString &path) = 0;

protected:
    ~LinesTarget() = default;
};
