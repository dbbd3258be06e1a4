#pragma once

#include <QString>

#include <vector>

class TMainForm;

// The program's windows, each holding one document with its own guard, encoding and recovery
// copy. A window is listed from its construction to its destruction, in the order made.
namespace openwindows {

void add(TMainForm *window);
void remove(TMainForm *window);
const std::vector<TMainForm *> &all();

// The window other than `asking` whose document is the file at `path` (the same file however
// it is named: through a link, "..", another spelling), or none.
TMainForm *showing(const QString &path, const TMainForm *asking = nullptr);

} // namespace openwindows
