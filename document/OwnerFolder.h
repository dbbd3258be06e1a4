#pragma once

#include <QString>

// Makes the folder at `path` and those above it that are missing, each for its owner only (as the
// XDG base directories want the user's state and settings); true when the folder is there after.
// A file or a link standing in the way is left alone, and the answer is false.
bool makeOwnerFolder(const QString &path);
