#include "bytes/Encoding.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zelvar {

void PrintTo(Encoding encoding, std::ostream *out)
{
    switch (encoding) {
    case Encoding::ShiftJis:
        *out << "ShiftJis";
        return;
    case Encoding::Utf8:
        *out << "Utf8";
        return;
    case Encoding::Utf8Bom:
        *out << "Utf8Bom";
        return;
    }
}

} // namespace zelvar

namespace {

using zelvar::Encoding;
using zelvar::detectEncoding;

struct FileCase {
    const char *name;
    std::string bytes; // the whole file
    Encoding expected;
};

class DetectEncodingTest : public testing::TestWithParam<FileCase> {};

TEST_P(DetectEncodingTest, ReadsTheFileAs)
{
    EXPECT_EQ(detectEncoding(GetParam().bytes), GetParam().expected);
}

// Each file is written as its bytes, with the text it holds in the encoding it was made in.
INSTANTIATE_TEST_SUITE_P(
    Files, DetectEncodingTest,
    testing::Values(
        FileCase{"empty", "", Encoding::ShiftJis},
        FileCase{"ascii", "abc = def;\r\nx=1;\r\n", Encoding::ShiftJis},
        FileCase{"ascii_with_nul_and_controls", std::string("a\0b\x01\x7f\t\r\n", 8), Encoding::ShiftJis},

        // Shift-JIS
        FileCase{"sjis_kanji_and_kana", "\x8d\x87\x8c\x76 = \x92\x6c;\r\n// \x82\xa0\r\n", // 合計 = 値; // あ
                 Encoding::ShiftJis},
        FileCase{"sjis_katakana_pair_alone", "\xc3\xbd", Encoding::ShiftJis}, // ﾃｽ, UTF-8 ý
        FileCase{"sjis_katakana_word_in_string", "reply = \"\xca\xb2\";\r\n", Encoding::ShiftJis}, // ﾊｲ, UTF-8 ʲ
        FileCase{"sjis_katakana_words_in_comments", // ﾈｺ, ﾏｴ ﾄｼ, ﾐｽ: UTF-8 Ⱥ, ϴ ļ, н
                 "x = 1; // \xc8\xba\r\ny = 2; // \xcf\xb4 \xc4\xbc\r\nz = 3; // \xd0\xbd\r\n", Encoding::ShiftJis},
        FileCase{"sjis_katakana_odd_word", "// \xc3\xbd\xc4\r\n", Encoding::ShiftJis}, // ﾃｽﾄ
        FileCase{"sjis_katakana_voiced_mark", "s = \"\xc3\xde\xb0\xc0\";", Encoding::ShiftJis}, // ﾃﾞｰﾀ
        // A kanji's lead byte 0x88-0x9F after ASCII can only continue a UTF-8 sequence.
        FileCase{"sjis_kanji_and_katakana_pair", "\xc3\xbd = \x97\x70;\r\n", Encoding::ShiftJis}, // ﾃｽ = 用;
        // The rule's limit: a katakana right before a full-width character can make a UTF-8
        // letter other than a katakana pair (C4 81 is ā).
        FileCase{"sjis_katakana_before_full_width_stop", "\xc3\xbd\xc4\x81\x42", Encoding::Utf8}, // ﾃｽﾄ。

        // UTF-8
        FileCase{"utf8_kanji_and_kana", "\xe5\x80\xa4 = \xe3\x81\x82;\n", Encoding::Utf8}, // 値 = あ;
        FileCase{"utf8_emoji", "s = \"\xf0\x9f\x98\x80\";\n", Encoding::Utf8},
        FileCase{"utf8_latin_capital", "\xc3\x80 la carte\n", Encoding::Utf8}, // À
        FileCase{"utf8_multiplication_sign", "2 \xc3\x97 3\n", Encoding::Utf8}, // ×
        FileCase{"utf8_latin_letter_and_kana", "caf\xc3\xa9 \xe3\x81\x82\n", Encoding::Utf8}, // café あ
        // The rule's cost: letters and signs that are also a katakana pair alone.
        FileCase{"utf8_only_latin_small_letter", "caf\xc3\xa9\n", Encoding::ShiftJis}, // café, ﾃｩ
        FileCase{"utf8_only_copyright_sign", "// \xc2\xa9 2024\n", Encoding::ShiftJis}, // ©, ﾂｩ

        // UTF-8 with something wrong
        FileCase{"utf8_one_stray_byte", "\xe5\x80\xa4 = \xe3\x81\x82;\xff\n", Encoding::ShiftJis},
        FileCase{"utf8_one_shift_jis_character", "\xe5\x80\xa4 = \x82\xa0;\n", Encoding::ShiftJis},
        FileCase{"utf8_cut_off_at_end", "\xe5\x80\xa4 = \xe3\x81", Encoding::ShiftJis},
        FileCase{"utf8_overlong_slash", "\xe3\x81\x82 \xc0\xaf", Encoding::ShiftJis},
        FileCase{"utf8_overlong_three_bytes", "\xe3\x81\x82 \xe0\x80\xaf", Encoding::ShiftJis},
        FileCase{"utf8_encoded_surrogate", "\xe3\x81\x82 \xed\xa0\x80", Encoding::ShiftJis},
        FileCase{"utf8_above_last_code_point", "\xe3\x81\x82 \xf4\x90\x80\x80", Encoding::ShiftJis},

        // Byte-order mark
        FileCase{"bom_only", "\xef\xbb\xbf", Encoding::Utf8Bom},
        FileCase{"bom_then_ascii", "\xef\xbb\xbf" "a = b;\n", Encoding::Utf8Bom},
        FileCase{"bom_then_invalid_bytes", "\xef\xbb\xbf\x82\xa0", Encoding::Utf8Bom},
        FileCase{"bom_cut_off", "\xef\xbb", Encoding::ShiftJis}),
    [](const testing::TestParamInfo<FileCase> &info) { return std::string(info.param.name); });

// The ASCII before a character is skipped eight bytes at a time: the character must be found at
// every offset, and the skip must not run past the end.
TEST(DetectEncoding, FindsACharacterAfterAnyLengthOfAscii)
{
    for (size_t ascii = 0; ascii <= 24; ++ascii) {
        SCOPED_TRACE(ascii);
        const std::string before(ascii, 'a');
        EXPECT_EQ(detectEncoding(before + "\xe3\x81\x82"), Encoding::Utf8);
        EXPECT_EQ(detectEncoding(before + "\x82\xa0"), Encoding::ShiftJis);
        EXPECT_EQ(detectEncoding(before + "\xe3\x81\x82" + before + "\xff" + before), Encoding::ShiftJis);
        EXPECT_EQ(detectEncoding(before + "\xe3\x81"), Encoding::ShiftJis);
    }
}

TEST(DetectEncoding, ReadsALongFileToItsEnd)
{
    const std::string line = "value = \xe5\x80\xa4; // \xe3\x81\x82\n";
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += line;
    EXPECT_EQ(detectEncoding(text), Encoding::Utf8);
    EXPECT_EQ(detectEncoding(text + "\x82\xa0"), Encoding::ShiftJis);
}

} // namespace
