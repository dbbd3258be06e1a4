#pragma once

#include <string_view>

namespace zelvar {

// The encodings a document is read and written in. Utf8Bom is UTF-8 whose file starts with the
// byte-order mark EF BB BF.
enum class Encoding { ShiftJis, Utf8, Utf8Bom };

// The encoding a file's bytes are in:
// - a file that starts with EF BB BF is Utf8Bom;
// - a file whose bytes are all valid UTF-8 (no overlong form, surrogate or code point above
//   U+10FFFF) is Utf8 when it holds at least one multi-byte character that Shift-JIS would not
//   read as two half-width katakana;
// - everything else is ShiftJis, as the editor has always read it (pure ASCII is the same bytes
//   either way).
// Shift-JIS text almost always fails UTF-8 at its first double-byte character: a lead byte
// 0x81-0x9F after ASCII can only continue a UTF-8 sequence, never start one. What passes is text
// whose only non-ASCII bytes are half-width katakana in pairs such as ﾃｽ (C3 BD), each of which
// UTF-8 reads as one Latin, Greek or Cyrillic letter or sign (ý). Such pairs alone do not make a
// file UTF-8, so that a short Shift-JIS file like `reply = "ﾊｲ";` opens as it always did; the
// cost is that a UTF-8 file whose only non-ASCII characters are such letters or signs (é, ©, °)
// opens as Shift-JIS. Either reading keeps every byte.
Encoding detectEncoding(std::string_view bytes);

} // namespace zelvar
