#include "swap/SwapFilter.h"

#include "bytes/Lines.h"
#include "swap/SwapRule.h"

#include <string>

long long swapAllLines(std::string_view file, zelvar::Encoding encoding,
                       const std::function<void(std::string_view)> &write)
{
    const std::string_view bytes = file.substr(zelvar::fileMark(encoding).size());
    // Pieces of about a megabyte keep the memory small however large the text.
    constexpr size_t pieceSize = 1 << 20;
    std::string piece(file.substr(0, file.size() - bytes.size()));
    piece.reserve(pieceSize + 4096);
    long long count = 0;
    const textlines::Units units = textlines::unitsOf(encoding);
    textlines::forEachLineAndBreak(
        bytes,
        [&](std::string_view line, textlines::LineBreak lineBreak) {
            // A line without the byte '=' holds no '=' in any encoding.
            if (line.find('=') != std::string_view::npos && zelvar::swapLineSides(line, piece, encoding))
                ++count;
            else
                piece.append(line);
            piece.append(textlines::breakBytes(lineBreak, units));
            if (piece.size() >= pieceSize) {
                write(piece);
                piece.clear();
            }
        },
        units);
    write(piece);
    return count;
}
