#pragma once

#include <string_view>

namespace zelvar {

// The encodings a document is read and written in. The ...Bom forms are those whose file starts with
// the byte-order mark (EF BB BF, FF FE, FE FF). EucJp is the form compatible with Shift-JIS's
// code page 932 (NEC and IBM characters included); Iso2022Jp the seven-bit form of mail and old
// Unix files.
enum class Encoding { ShiftJis, Utf8, Utf8Bom, Utf16Le, Utf16LeBom, Utf16Be, Utf16BeBom, EucJp, Iso2022Jp };

// The encoding a file's bytes are in. Each rule below is tried in turn; every reading keeps every
// byte, so a wrong guess costs a reopen in the right encoding, never data.
// - A byte-order mark decides: EF BB BF is Utf8Bom, FF FE Utf16LeBom, FE FF Utf16BeBom.
// - UTF-16 without a mark is taken only from a file that holds NUL bytes, has an even length and at
//   least kMinUtf16Units units, each of them text (no NUL unit, no control other than tab, line
//   feed, form feed and carriage return, no lone surrogate), with at least one ASCII unit and at
//   least one unit in kUtf16TextShare that is ASCII, kana, CJK punctuation or a full-width form:
//   what ASCII text (a zero byte in every unit) and Japanese text (kana and punctuation between
//   the line breaks) look like. A Shift-JIS or binary file with NULs in it fails one of these:
//   its NULs are too few, or two fall together, or a unit reads as a control.
// - A file of bytes below 0x80 is Iso2022Jp when it holds ESC $ B, ESC $ @, ESC ( I or ESC ( J;
//   ESC ( B alone only returns to ASCII, which such a file is in anyway (terminal logs hold it).
//   Otherwise it is ShiftJis, the same bytes as ASCII.
// - A file whose bytes are all valid UTF-8 (no overlong form, surrogate or code point above
//   U+10FFFF) is Utf8 when it holds a multi-byte character that Shift-JIS would not read as two
//   half-width katakana, or when its characters that Shift-JIS would read so score above zero:
//   +1 for a Latin-1 sign (C2 A1-BF: ©, °, µ, ±), which Shift-JIS would read as ﾂ and a kana;
//   +1 for a Latin letter (C3-C5 A1-BF: é, ü, ł) next to an ASCII letter, as in "café";
//   0 for other letters (Greek, Cyrillic, a letter standing alone like ý, which is also ﾃｽ);
//   -1 for the rest (C6-CD, D4-DF: IPA, modifier letters, Hebrew, Arabic), which are far likelier
//   half-width katakana (ﾊｲ is CA B2, ʲ).
//   Shift-JIS text almost always fails UTF-8 at its first double-byte character: its lead byte
//   0x81-0x9F can only continue a UTF-8 sequence, never start one.
// - A file that is valid EUC-JP (A1-FE pairs, 8E with a half-width katakana, 8F with an A1-FE
//   pair) is EucJp when it is not valid Shift-JIS, or when its EUC-JP evidence outweighs its
//   Shift-JIS evidence: punctuation, hiragana and katakana (lead A1, A4, A5), and Shift-JIS
//   double-byte characters that code page 932 leaves unassigned or to users (lead EB, EC, EF-F9),
//   count for EUC-JP; Shift-JIS double-byte characters with a lead 0x81-0x9F, where most of
//   Shift-JIS text lies, count for Shift-JIS.
// - Everything else is ShiftJis, as the editor has always read it; so is a tie.
Encoding detectEncoding(std::string_view bytes);

// The bytes a file in this encoding starts with: its byte-order mark for the ...Bom forms, none for
// the others.
std::string_view fileMark(Encoding encoding);

} // namespace zelvar
