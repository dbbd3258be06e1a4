#pragma once

#include <string>
#include <string_view>

// The swap applied to a whole text, as the editor's swap command does it: every line that
// holds '=' and can be swapped is rewritten; lines are joined with CR LF, as the editor saves.
struct SwapFilterResult {
    std::string text;
    long long count = 0;
};

SwapFilterResult swapAllLines(std::string_view bytes);
