#pragma once

#include <functional>
#include <string_view>

// The swap applied to a whole text, as the editor's swap command does it: every line that
// holds '=' and can be swapped is rewritten; lines are joined with CR LF, as the editor saves.
// The result goes to `write` in pieces; the number of swapped lines is returned.
long long swapAllLines(std::string_view bytes, const std::function<void(std::string_view)> &write);
