#pragma once

#include <string>
#include <string_view>

// What the swap command checks before it runs, and the words it reports with (UTF-8).
namespace zelvar {

enum class TargetCheck { Ok, Blank, NoEquals };

// A text that is blank once trimmed, or that holds no '=' byte at all, is refused.
TargetCheck checkTarget(std::string_view text);

namespace swapText {
inline constexpr const char *blankMessage =
    "処理の対象となるデータが存在しません。\n\n対象を入力するか、ファイルを読み込んで下さい。";
inline constexpr const char *blankCaption = "処理対象なし";
inline constexpr const char *noEqualsMessage =
    "両辺の置換を行うためには、半角イコール記号「=」がなければなりません。\n\n"
    "現在のデータには、半角イコール記号が1つもありません。";
inline constexpr const char *noEqualsCaption = "置換対象なし";
inline constexpr const char *doneCaption = "置換処理完了";
} // namespace swapText

// "3個の式を置換しました。", or the message that nothing could be swapped.
std::string swapResultMessage(long long count);

} // namespace zelvar
