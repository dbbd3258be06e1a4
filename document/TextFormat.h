#pragma once

#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

// The document file format: the text's bytes in its encoding (Shift-JIS or UTF-8) with CR LF
// between lines, after the byte-order mark for UTF-8 with the mark; no header.
namespace textformat {

struct DecodedText {
    QString text;                // lines joined with '\n'
    std::vector<int> lineBytes;  // the byte length of each line, without its break
};

// The encoding a file is read in: `requested`, or the one its bytes are in (detectEncoding). A
// file that starts with the mark is UTF-8 with the mark when UTF-8 is asked for.
zelvar::Encoding fileEncoding(std::string_view file, std::optional<zelvar::Encoding> requested = std::nullopt);
// The file's text: its bytes after the mark of its encoding.
std::string_view textBytes(std::string_view file, zelvar::Encoding encoding);

// Reads CR LF, a lone LF and a lone CR alike as one line break; every other byte is kept.
DecodedText decode(std::string_view bytes, const DocumentCodec &codec = DocumentCodec());

// Encodes text whose lines are split by '\n' or U+2029, writing CR LF between lines.
QByteArray encode(QStringView text, const DocumentCodec &codec = DocumentCodec());

} // namespace textformat
