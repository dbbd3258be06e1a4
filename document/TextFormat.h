#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// The document file format: the text's bytes in its encoding, each line ended by the break it was
// read with (CR LF, LF or CR, in UTF-16 as two-byte units; the last line by none), after the
// byte-order mark for an encoding with the mark; no header.
namespace textformat {

struct DecodedText {
    QString text;                // lines joined with '\n'
    std::vector<int> lineBytes;  // the byte length of each line, without its break
    std::vector<textlines::LineBreak> breaks; // the break that ends each line; None for the last
};

// Which break stands between the blocks of a text whose blocks are split by '\n' or U+2029: the
// document's break, where a block is neither a later piece of a line nor has a break of its own.
struct BlockBreaks {
    textlines::LineBreak documentBreak = textlines::LineBreak::CrLf;
    // One flag for each block of the document: it is a later piece of a line (no break).
    const std::vector<char> *laterPieces = nullptr;
    // One entry for each block: the break before it where it is its own (a textlines::LineBreak).
    const std::vector<char> *own = nullptr;
    // The block of the document the text starts in.
    int firstBlock = 0;
};

// The encoding a file is read in: `requested`, or the one its bytes are in (detectEncoding) where
// that keeps every line (else Shift-JIS, which keeps every byte). A file that starts with the mark
// of the Unicode encoding asked for is read with the mark.
zelvar::Encoding fileEncoding(std::string_view file, std::optional<zelvar::Encoding> requested = std::nullopt);
// Whether every line of the file is written back in `encoding` as the bytes it was read from: false
// only for ISO-2022-JP written with other escapes than this program writes.
bool keepsEveryLine(std::string_view file, zelvar::Encoding encoding);
// The file's text: its bytes after the mark of its encoding.
std::string_view textBytes(std::string_view file, zelvar::Encoding encoding);

// Reads CR LF, a lone LF and a lone CR alike as one line break; every other byte is kept.
DecodedText decode(std::string_view bytes, const DocumentCodec &codec = DocumentCodec());

// Encodes text whose lines are split by '\n' or U+2029, writing the break `breaks` gives between
// blocks: CR LF between all of them when given nothing else.
QByteArray encode(QStringView text, const DocumentCodec &codec = DocumentCodec(), const BlockBreaks &breaks = {});

} // namespace textformat
