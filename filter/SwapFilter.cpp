/*
 * Builds the swapped text in one pass, counting the lines rewritten.
 */
#include "SwapFilter.h"

#include "SwapRule.h"
#include "TextFormat.h"

SwapFilterResult swapAllLines(std::string_view bytes)
{
    SwapFilterResult result;
    result.text.reserve(bytes.size() + bytes.size() / 16);
    bool first = true;
    textformat::forEachLine(bytes, [&](std::string_view line) {
        if (!first)
            result.text.append("\r\n");
        first = false;
        // When swapLineSides returns false the line is appended as it was, so that call must have
        // added nothing to result.text.
        if (line.find('=') != std::string_view::npos && zelvar::swapLineSides(line, result.text))
            ++result.count;
        else
            result.text.append(line);
    });
    return result;
}
