/*
 * Checks whether a text is worth swapping and words the result for the user.
 */
#include "swap/SwapCommand.h"

#include "swap/SwapRule.h"

namespace zelvar {

TargetCheck checkTarget(std::string_view text)
{
    // Tested first, so an empty text gives Blank, not NoEquals.
    if (trimBlanks(text).empty())
        return TargetCheck::Blank;
    if (text.find('=') == std::string_view::npos)
        return TargetCheck::NoEquals;
    return TargetCheck::Ok;
}

std::string swapResultMessage(long long count)
{
    if (count <= 0)
        return "両辺を置換できた式は1つもありませんでした。";
    return std::to_string(count) + "個の式を置換しました。";
}

} // namespace zelvar
