#include "document/DocumentCodec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using zelvar::Encoding;

QString units(std::u16string_view values)
{
    return QString(reinterpret_cast<const QChar *>(values.data()), qsizetype(values.size()));
}

std::string toStd(const QByteArray &bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A document read from `file` in `from`, then held in `to`: the bytes it saves, and those it saves
// once held in `from` again (the file's own where `back` is not given).
struct ConvertCase {
    const char *name;
    Encoding from;
    Encoding to;
    std::string file;
    std::string saved;
    std::optional<std::string> back = std::nullopt;
};

class DocumentCodecConvertTest : public testing::TestWithParam<ConvertCase> {};

TEST_P(DocumentCodecConvertTest, KeepsTheTextAndTheBytesThatWereNoCharacter)
{
    const DocumentCodec from(GetParam().from);
    const DocumentCodec to(GetParam().to);
    const QString converted = to.convertFrom(from.decode(GetParam().file), from);
    EXPECT_EQ(toStd(to.encode(converted)), GetParam().saved);
    EXPECT_EQ(toStd(from.encode(from.convertFrom(converted, to))), GetParam().back.value_or(GetParam().file));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentCodecConvertTest,
    testing::Values(
        ConvertCase{"sjis_to_utf8", Encoding::ShiftJis, Encoding::Utf8, "x = \x82\x9f;\n\x92\x6c", // x = ぁ; 値
                    "x = \xe3\x81\x81;\n\xe5\x80\xa4"},
        // 87 9A is the NEC copy of ∵ (81 E6): UTF-8 has the one character.
        ConvertCase{"sjis_duplicate_code_to_utf8", Encoding::ShiftJis, Encoding::Utf8, "\x87\x9a\x81\xe6",
                    "\xe2\x88\xb5\xe2\x88\xb5", "\x81\xe6\x81\xe6"},
        ConvertCase{"sjis_stray_bytes_to_utf8", Encoding::ShiftJis, Encoding::Utf8, std::string("a\x80 \xff\0", 5),
                    std::string("a\x80 \xff\0", 5)},
        // An undefined Shift-JIS code is two stray bytes: in UTF-8, 85 stays a byte alone and
        // 40 is '@'.
        ConvertCase{"sjis_undefined_code_to_utf8", Encoding::ShiftJis, Encoding::Utf8, "\x85\x40\xff", "\x85@\xff"},
        // EB 81 is undefined and 81 is cut off; in UTF-8, EB 81 81 reads as one character, but the
        // bytes stay as they were, through any change of encoding.
        ConvertCase{"sjis_stray_bytes_making_a_utf8_character", Encoding::ShiftJis, Encoding::Utf8, "\xeb\x81\x81",
                    "\xeb\x81\x81"},
        ConvertCase{"sjis_undefined_codes_there_and_back", Encoding::ShiftJis, Encoding::Utf8,
                    "\x85\x40|\xeb\x40|\xeb\x80|\xef\x40|", "\x85\x40|\xeb\x40|\xeb\x80|\xef\x40|"},
        ConvertCase{"sjis_undefined_code_and_stray_byte", Encoding::ShiftJis, Encoding::Utf8, "\xeb\x80\x80", "\xeb\x80\x80"},
        ConvertCase{"utf8_to_sjis", Encoding::Utf8, Encoding::ShiftJis, "x = \xe3\x81\x81; \xe2\x88\xb5",
                    "x = \x82\x9f; \x81\xe6"},
        ConvertCase{"utf8_unheld_to_sjis", Encoding::Utf8, Encoding::ShiftJis, "\xf0\x9f\x98\x80 \xc3\xa9 \xe2\x82\xac",
                    "? ? ?", "? ? ?"}, // 😀 é €
        ConvertCase{"utf8_substitute_to_sjis", Encoding::Utf8, Encoding::ShiftJis, "\xe3\x80\x9c", "\x81\x60",
                    "\xef\xbd\x9e"}, // 〜 becomes ～, the character of 81 60
        ConvertCase{"utf8_stray_bytes_to_sjis", Encoding::Utf8, Encoding::ShiftJis, "a\xff\xa0", "a\xff\xa0"},
        // 0x82 alone starts a Shift-JIS character with the 'A' after it; the bytes stay.
        ConvertCase{"utf8_stray_lead_byte_to_sjis", Encoding::Utf8, Encoding::ShiftJis, "\x82\x41", "\x82\x41"},
        ConvertCase{"utf8_to_utf8_bom", Encoding::Utf8, Encoding::Utf8Bom, "\xe3\x81\x81\xff", "\xe3\x81\x81\xff"}),
    [](const testing::TestParamInfo<ConvertCase> &info) { return std::string(info.param.name); });

// Two parts of a line, each read from bytes, put side by side: the stand-ins at the end of the
// first that must become "?" for the line to read back as it shows.
struct FusionCase {
    const char *name;
    Encoding encoding;
    std::string before;
    std::string after;
    qsizetype fused;
};

class DocumentCodecFusionTest : public testing::TestWithParam<FusionCase> {};

TEST_P(DocumentCodecFusionTest, FindsStandInsThatWouldBeReadBackFused)
{
    const DocumentCodec codec(GetParam().encoding);
    const QString before = codec.decode(GetParam().before);
    EXPECT_EQ(codec.fusedStandIns(before + codec.decode(GetParam().after), before.size()), GetParam().fused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentCodecFusionTest,
    testing::Values(FusionCase{"leadByteBeforeATrailByte", Encoding::ShiftJis, "x\x81", "@ = 1;", 1},
                    FusionCase{"leadByteBeforeABlank", Encoding::ShiftJis, "x\x81", " = 1;", 0},
                    FusionCase{"leadByteAtTheLineEnd", Encoding::ShiftJis, "x\x81", "", 0},
                    FusionCase{"undefinedCodeBeforeText", Encoding::ShiftJis, "\x85\x40", "A", 0},
                    // Read back, the two bytes are an undefined code: two stand-ins, no "@".
                    FusionCase{"leadByteBeforeAByteItMakesNoCodeWith", Encoding::ShiftJis, "x\x85", "\x40" "A", 1},
                    FusionCase{"afterADuplicateCode", Encoding::ShiftJis, "\xfa\x5b\x81", "@", 1},
                    FusionCase{"noStandIn", Encoding::ShiftJis, "\x93\xfa", "@", 0},
                    FusionCase{"utf8LeadBeforeItsContinuation", Encoding::Utf8, "a\xe6", "\x97\xa5" "b", 1},
                    FusionCase{"utf8HalfACharacterBeforeTheRest", Encoding::Utf8, "a\xe6\x97", "\xa5" "b", 2},
                    FusionCase{"utf8LeadBeforeText", Encoding::Utf8, "a\xe6", "b", 0}),
    [](const testing::TestParamInfo<FusionCase> &info) { return std::string(info.param.name); });

TEST(DocumentCodec, UnheldCharactersAreCountedInTheOrderTheyFirstAppear)
{
    const QString text = units(u"a\U0001F600\u2029\u00e9\U0001F600\u301c\u2252\uF780\xDCFF\u20ac");
    const std::vector<DocumentCodec::Unheld> unheld = DocumentCodec(Encoding::ShiftJis).unheld(text);
    ASSERT_EQ(unheld.size(), 3u);
    EXPECT_EQ(unheld[0].character, U'\U0001F600');
    EXPECT_EQ(unheld[0].count, 2);
    EXPECT_EQ(unheld[1].character, U'\u00e9');
    EXPECT_EQ(unheld[1].count, 1);
    EXPECT_EQ(unheld[2].character, U'\u20ac');
    EXPECT_TRUE(DocumentCodec(Encoding::Utf8).unheld(text).empty());
}

TEST(DocumentCodec, UnheldInUtf8TextIncludesWhatShiftJisWouldTakeForItsOwn)
{
    // Private-use characters where Shift-JIS keeps its stand-ins, and selectors: only ≒ with its
    // first selector is a second code Shift-JIS has (87 90).
    const QString text = units(u"\uF741\uF7FF \u2764\uFE0F \u2252\uFE00 \u2252\uFE0F");
    const DocumentCodec shiftJis(Encoding::ShiftJis);
    const DocumentCodec utf8(Encoding::Utf8);
    std::vector<char32_t> characters;
    for (const DocumentCodec::Unheld &u : shiftJis.unheld(text, utf8))
        characters.push_back(u.character);
    EXPECT_EQ(characters, (std::vector<char32_t>{0xF741, 0xF7FF, 0x2764, 0xFE0F}));
    // What the warning names becomes "?", and nothing else changes.
    EXPECT_EQ(shiftJis.convertFrom(text, utf8), units(u"?? ?? \u2252\uFE00 \u2252?"));
}

TEST(DocumentCodec, NamesAndMarks)
{
    EXPECT_EQ(DocumentCodec(Encoding::ShiftJis).name(), QStringLiteral("Shift-JIS"));
    EXPECT_EQ(DocumentCodec(Encoding::Utf8).name(), QStringLiteral("UTF-8"));
    EXPECT_EQ(DocumentCodec(Encoding::Utf8Bom).name(), QStringLiteral("UTF-8 (BOM)"));
    EXPECT_EQ(DocumentCodec(Encoding::ShiftJis).mark(), "");
    EXPECT_EQ(DocumentCodec(Encoding::Utf8).mark(), "");
    EXPECT_EQ(DocumentCodec(Encoding::Utf8Bom).mark(), "\xEF\xBB\xBF");
}

} // namespace

// A line's byte count is what its bytes come to in every encoding: ASCII, Japanese, duplicate
// codes and their selectors (in EUC-JP the IBM Ⅰ, 8F F3 FD, and the ≒ of row 13, AD F0), bytes
// that are no character, a character beyond U+FFFF.
TEST(DocumentCodecTest, LineBytesAreTheBytesOfTheEncodedLine)
{
    const std::string shiftJis = "a = \x93\xfa\x96\x7b; \xed\x40 \xfa\x5c \x81 \xff";
    for (const Encoding encoding : {Encoding::ShiftJis, Encoding::Utf8, Encoding::Utf8Bom, Encoding::Utf16Le,
                                    Encoding::Utf16BeBom, Encoding::EucJp, Encoding::Iso2022Jp}) {
        const DocumentCodec codec(encoding);
        const QString line = codec.convertFrom(DocumentCodec().decode(shiftJis), DocumentCodec())
                             + units(u"\U0002000B~\xDC81") + codec.decode("\x8f\xf3\xfd \xad\xf0");
        EXPECT_EQ(codec.lineBytes(line), codec.encode(line).size()) << int(encoding);
    }
}
