#pragma once

#include "bytes/Encoding.h"

#include <functional>
#include <string_view>

// The swap applied to a whole file in `encoding`, as the editor's swap command does it: every
// line that holds '=' and can be swapped is rewritten; every line keeps the break it ends with (CR LF,
// LF, CR or none), as the editor keeps them, after the file's mark when it has one. The result goes to `write` in pieces; the number
// of swapped lines is returned.
long long swapAllLines(std::string_view file, zelvar::Encoding encoding,
                       const std::function<void(std::string_view)> &write);
