#include "bytes/Encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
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
    case Encoding::Utf16Le:
        *out << "Utf16Le";
        return;
    case Encoding::Utf16LeBom:
        *out << "Utf16LeBom";
        return;
    case Encoding::Utf16Be:
        *out << "Utf16Be";
        return;
    case Encoding::Utf16BeBom:
        *out << "Utf16BeBom";
        return;
    case Encoding::EucJp:
        *out << "EucJp";
        return;
    case Encoding::Iso2022Jp:
        *out << "Iso2022Jp";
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

std::string nameOf(const testing::TestParamInfo<FileCase> &info)
{
    return info.param.name;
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
        // ﾊｲ ﾈｺ ﾂｰ: UTF-8 ʲ Ⱥ °, one Latin-1 sign against two letters no Latin text holds.
        FileCase{"sjis_katakana_outweigh_a_sign", "\xca\xb2 \xc8\xba \xc2\xb0\n", Encoding::ShiftJis},
        // A kanji's lead byte 0x88-0x9F after ASCII can only continue a UTF-8 sequence.
        FileCase{"sjis_kanji_and_katakana_pair", "\xc3\xbd = \x97\x70;\r\n", Encoding::ShiftJis}, // ﾃｽ = 用;
        // 社者 = 実;: lead 8E with a trail A1-DF is also EUC-JP's half-width katakana ﾐﾒﾀ.
        FileCase{"sjis_kanji_that_are_euc_katakana", "\x8e\xd0\x8e\xd2 = \x8e\xc0;", Encoding::ShiftJis},
        FileCase{"sjis_with_a_few_nuls", // 合計 and あ with a NUL after each; as UTF-16LE all text
                 std::string("x = \"\x8d\x87\x8c\x76\";\0\r\n// \x82\xa0\0\r\n", 22), Encoding::ShiftJis},
        FileCase{"all_nuls", std::string(64, '\0'), Encoding::ShiftJis},
        // The rule's limit: a katakana right before a full-width character can make a UTF-8
        // letter other than a katakana pair (C4 81 is ā).
        FileCase{"sjis_katakana_before_full_width_stop", "\xc3\xbd\xc4\x81\x42", Encoding::Utf8}, // ﾃｽﾄ。

        // UTF-8
        FileCase{"utf8_kanji_and_kana", "\xe5\x80\xa4 = \xe3\x81\x82;\n", Encoding::Utf8}, // 値 = あ;
        FileCase{"utf8_emoji", "s = \"\xf0\x9f\x98\x80\";\n", Encoding::Utf8},
        FileCase{"utf8_latin_capital", "\xc3\x80 la carte\n", Encoding::Utf8}, // À
        FileCase{"utf8_multiplication_sign", "2 \xc3\x97 3\n", Encoding::Utf8}, // ×
        FileCase{"utf8_latin_letter_and_kana", "caf\xc3\xa9 \xe3\x81\x82\n", Encoding::Utf8}, // café あ
        // Latin-1 letters and signs that Shift-JIS would also read as two half-width katakana.
        FileCase{"utf8_only_latin_small_letter", "caf\xc3\xa9\n", Encoding::Utf8}, // café, ﾃｩ
        FileCase{"utf8_letter_starting_a_word", "\xc3\xbc" "ber\n", Encoding::Utf8}, // über, ﾃｼ
        FileCase{"utf8_name", "author = \"Jos\xc3\xa9\";\n", Encoding::Utf8}, // José
        FileCase{"utf8_latin_extended_letter", "Bia\xc5\x82y\n", Encoding::Utf8}, // Biały, ﾅｲ
        FileCase{"utf8_only_copyright_sign", "// \xc2\xa9 2024\n", Encoding::Utf8}, // ©, ﾂｩ
        FileCase{"utf8_licence_header", "// Copyright \xc2\xa9 2024 Example\n", Encoding::Utf8},
        FileCase{"utf8_degree_sign", "t = 25; // \xc2\xb0" "C\n", Encoding::Utf8}, // °, ﾂｰ
        FileCase{"utf8_micro_sign", "10 \xc2\xb5s\n", Encoding::Utf8}, // µ, ﾂｵ
        FileCase{"utf8_signs_outweigh_a_modifier_letter", "\xc2\xa9 \xc2\xae \xca\xb2\n", Encoding::Utf8}, // © ® ʲ
        // A letter standing alone is as likely two katakana: ý alone is the ﾃｽ above.
        FileCase{"utf8_cyrillic_letter_alone", "\xd0\xbd\n", Encoding::ShiftJis}, // н, ﾐｽ

        // UTF-8 with something wrong
        FileCase{"utf8_one_stray_byte", "\xe5\x80\xa4 = \xe3\x81\x82;\xff\n", Encoding::ShiftJis},
        FileCase{"utf8_one_shift_jis_character", "\xe5\x80\xa4 = \x82\xa0;\n", Encoding::ShiftJis},
        FileCase{"utf8_cut_off_at_end", "\xe5\x80\xa4 = \xe3\x81", Encoding::ShiftJis},
        FileCase{"utf8_overlong_slash", "\xe3\x81\x82 \xc0\xaf", Encoding::ShiftJis},
        FileCase{"utf8_overlong_three_bytes", "\xe3\x81\x82 \xe0\x80\xaf", Encoding::ShiftJis},
        FileCase{"utf8_encoded_surrogate", "\xe3\x81\x82 \xed\xa0\x80", Encoding::ShiftJis},
        FileCase{"utf8_above_last_code_point", "\xe3\x81\x82 \xf4\x90\x80\x80", Encoding::ShiftJis},
        FileCase{"utf8_sign_then_stray_byte", "\xc2\xa9 2024\x82", Encoding::ShiftJis},

        // EUC-JP
        FileCase{"euc_hiragana", "\xa4\xa2\xa4\xa4", Encoding::EucJp}, // あい, ､｢､､
        // Lead EC: no character in code page 932.
        FileCase{"euc_kanji_only", "\xc3\xcd = \xb5\xec\xc3\xcd;", Encoding::EucJp}, // 値 = 旧値;
        // 旧 (B5 EC) before a space: EC would be a Shift-JIS lead byte without its trail.
        FileCase{"euc_kanji_before_ascii", "\xb5\xec = 1;", Encoding::EucJp},
        // Read as Shift-JIS, half-width katakana alone: a tie, which Shift-JIS wins.
        FileCase{"euc_kanji_that_are_katakana", "\xc3\xcd\xb5\xc4", Encoding::ShiftJis}, // 値議, ﾃﾍｵﾄ
        FileCase{"euc_one_character", "\xa4\xa2", Encoding::ShiftJis}, // あ, ､｢
        FileCase{"euc_half_width_katakana_only", "\x8e\xc3\x8e\xbd", Encoding::ShiftJis}, // ﾃｽ, Shift-JIS 偲漆
        FileCase{"euc_cut_off", "\xa4\xa2\xa4", Encoding::ShiftJis},

        // ISO-2022-JP
        FileCase{"iso_two_byte_set", "\x1b$B$\"\x1b(B = 1;\n", Encoding::Iso2022Jp}, // あ
        FileCase{"iso_old_two_byte_set", "\x1b$@$\"\x1b(B\n", Encoding::Iso2022Jp},
        FileCase{"iso_half_width_katakana", "\x1b(ICD\x1b(B\n", Encoding::Iso2022Jp}, // ﾃﾄ
        FileCase{"iso_jis_roman", "\x1b(J\\100\x1b(B\n", Encoding::Iso2022Jp}, // ¥100
        FileCase{"iso_escape_at_end", "x\x1b$", Encoding::ShiftJis},
        // A terminal's reset: ESC ( B only returns to ASCII.
        FileCase{"ascii_with_terminal_escapes", "\x1b[1mbold\x1b(B\x1b[m\n", Encoding::ShiftJis},
        FileCase{"iso_with_shift_jis_character", "\x1b$B$\"\x1b(B \x82\xa0", Encoding::ShiftJis},

        // Byte-order mark
        FileCase{"bom_only", "\xef\xbb\xbf", Encoding::Utf8Bom},
        FileCase{"bom_then_ascii", "\xef\xbb\xbf" "a = b;\n", Encoding::Utf8Bom},
        FileCase{"bom_then_invalid_bytes", "\xef\xbb\xbf\x82\xa0", Encoding::Utf8Bom},
        FileCase{"bom_cut_off", "\xef\xbb", Encoding::ShiftJis},
        FileCase{"utf16le_bom_only", "\xff\xfe", Encoding::Utf16LeBom},
        FileCase{"utf16be_bom_only", "\xfe\xff", Encoding::Utf16BeBom},
        FileCase{"utf16le_bom_then_odd_byte", "\xff\xfe" "a", Encoding::Utf16LeBom},

        // UTF-16 without a mark
        FileCase{"utf16le_short_line", std::string("a\0b\0\r\0\n\0", 8), Encoding::Utf16Le},
        FileCase{"utf16be_short_line", std::string("\0a\0b\0\r\0\n", 8), Encoding::Utf16Be},
        FileCase{"utf16le_too_short", std::string("a\0b\0", 4), Encoding::ShiftJis},
        FileCase{"utf16le_odd_length", std::string("a\0b\0\r\0\n\0c", 9), Encoding::ShiftJis},
        FileCase{"utf16le_lone_surrogate", std::string("a\0b\0\x00\xd8\n\0", 8), Encoding::ShiftJis},
        FileCase{"utf16le_emoji", std::string("a\0=\0\x3d\xd8\x00\xde\n\0", 10), Encoding::Utf16Le}, // a=😀
        FileCase{"utf16le_control", std::string("a\0b\0\x01\0\n\0", 8), Encoding::ShiftJis},
        FileCase{"utf16le_kana_line", std::string("B0D0\n\0", 6), Encoding::ShiftJis}, // あい: too short
        FileCase{"utf16le_kana", std::string("B0D0F0H0\n\0", 10), Encoding::Utf16Le}, // あいうえ
        // 漢字 in units with no zero byte of their own: 6F22 5B57 then a line feed.
        FileCase{"utf16le_kanji_with_few_text_units", std::string("\"oW[\"oW[\n\0", 10), Encoding::ShiftJis}),
    nameOf);

// Real files, made with iconv from the UTF-8 text in the comment.
struct FixtureCase {
    const char *name;
    const char *file; // in tests/fixtures/encodings
    Encoding expected;
};

class DetectFixtureEncodingTest : public testing::TestWithParam<FixtureCase> {};

std::string readFixture(const char *file)
{
    const std::string path = std::string(ZELVAR_FIXTURES "/") + file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_P(DetectFixtureEncodingTest, ReadsTheFileAs)
{
    EXPECT_EQ(detectEncoding(readFixture(GetParam().file)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DetectFixtureEncodingTest,
    testing::Values(
        FixtureCase{"shift_jis", "sjis.txt", Encoding::ShiftJis},
        // s = "ﾃｽ"; // ﾊｲ
        FixtureCase{"cp932_katakana_pairs", "cp932-katakana-pairs.txt", Encoding::ShiftJis},
        // ①髙﨑 = 値;
        FixtureCase{"cp932_nec_and_ibm_characters", "cp932-nec-ibm.txt", Encoding::ShiftJis},
        FixtureCase{"utf8", "utf8.txt", Encoding::Utf8},
        // Copyright © 2024 José García, 25 °C, 10 µs, café
        FixtureCase{"utf8_latin1_only", "utf8-latin1.txt", Encoding::Utf8},
        FixtureCase{"utf8_bom", "utf8-bom.txt", Encoding::Utf8Bom},
        // 「漢字かなカナ」
        FixtureCase{"euc_one_line", "eucjp-brackets.txt", Encoding::EucJp},
        // 値 = 旧値;
        FixtureCase{"euc_assignment", "eucjp-assignment.txt", Encoding::EucJp},
        // ①髙﨑さん = 値;
        FixtureCase{"euc_nec_and_ibm_characters", "eucjp-nec-ibm.txt", Encoding::EucJp},
        // 「漢字かなカナ」
        FixtureCase{"iso_one_line", "iso2022jp-brackets.txt", Encoding::Iso2022Jp},
        // 値 = 旧値;
        FixtureCase{"iso_assignment", "iso2022jp-assignment.txt", Encoding::Iso2022Jp},
        // x = 1; title = "合計"; on two lines
        FixtureCase{"utf16le", "utf16le.txt", Encoding::Utf16Le},
        FixtureCase{"utf16be", "utf16be.txt", Encoding::Utf16Be},
        FixtureCase{"utf16le_bom", "utf16le-bom.txt", Encoding::Utf16LeBom},
        FixtureCase{"utf16be_bom", "utf16be-bom.txt", Encoding::Utf16BeBom},
        // Two lines of Japanese prose, each starting with an ideographic space (a zero byte on the
        // other side) and ending in CR LF.
        FixtureCase{"utf16le_japanese", "utf16le-japanese.txt", Encoding::Utf16Le},
        FixtureCase{"utf16be_japanese", "utf16be-japanese.txt", Encoding::Utf16Be}),
    [](const testing::TestParamInfo<FixtureCase> &info) { return std::string(info.param.name); });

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
        EXPECT_EQ(detectEncoding(before + " \xc2\xa9 " + before), Encoding::Utf8);
        EXPECT_EQ(detectEncoding(before + " \xa4\xa2\xa4\xa4 " + before), Encoding::EucJp);
        EXPECT_EQ(detectEncoding(before + "\x1b$B$\"\x1b(B" + before), Encoding::Iso2022Jp);
    }
}

// The evidence is gathered to the end: one character near the end decides.
TEST(DetectEncoding, ReadsALongFileToItsEnd)
{
    const std::string line = "value = \xe5\x80\xa4; // \xe3\x81\x82\n";
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += line;
    EXPECT_EQ(detectEncoding(text), Encoding::Utf8);
    EXPECT_EQ(detectEncoding(text + "\x82\xa0"), Encoding::ShiftJis);

    const std::string ascii(300000, 'a');
    EXPECT_EQ(detectEncoding(ascii + "caf\xc3\xa9\n"), Encoding::Utf8);
    EXPECT_EQ(detectEncoding(ascii + "\x1b$B$\"\x1b(B\n"), Encoding::Iso2022Jp);
    EXPECT_EQ(detectEncoding(ascii + "\xb5\xec \n"), Encoding::EucJp); // 旧
    std::string signs;
    for (int i = 0; i < 10000; ++i)
        signs += "// \xc2\xa9 2024\n";
    EXPECT_EQ(detectEncoding(signs), Encoding::Utf8);
    EXPECT_EQ(detectEncoding(signs + "\x82\xa0"), Encoding::ShiftJis);
}

} // namespace
