#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string_view>
#include <vector>

// The document file format: Shift-JIS bytes with CR LF between lines, no header, no mark.
namespace textformat {

struct DecodedText {
    QString text;                // lines joined with '\n'
    std::vector<int> lineBytes;  // the byte length of each line, without its break
};

// Reads CR LF, a lone LF and a lone CR alike as one line break; every other byte is kept.
DecodedText decode(std::string_view bytes);

// Encodes text whose lines are split by '\n' or U+2029, writing CR LF between lines.
QByteArray encode(QStringView text);

} // namespace textformat
