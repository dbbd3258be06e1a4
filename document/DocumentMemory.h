#pragma once

#include <QtGlobal>

#include <string_view>

// Whether a file's text fits in memory before it goes into a text document. Qt's document keeps
// about 136 bytes for every line beside the text itself, so a file of short lines needs many
// times its size: a gigabyte of line breaks would need over 100 GB, and running out midway ends
// the program (Qt's text document does not report a failed allocation).
namespace documentmemory {

// The memory a text document and its byte tally need for a text, in bytes: two for each
// character and 140 for each line.
qint64 forText(qint64 characters, qint64 lines);
// The same for the text of a file's bytes (at most one character for each byte).
qint64 needed(std::string_view fileBytes);

// The memory this process can still take, in bytes: what the system has available, memory and
// swap, within the process's own limits on its address space and data.
qint64 available();

} // namespace documentmemory
