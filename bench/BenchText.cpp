/*
 * Builds lines of assignments from small word tables and one seeded generator, appending Shift-JIS
 * bytes to a single array. Names, numbers and optional parts come from successive draws, so
 * adding, dropping or moving a draw changes the text that follows it.
 */
#include "bench/BenchText.h"

#include "document/Cp932Codec.h"

#include <QString>

#include <array>
#include <random>

namespace benchtext {

namespace {

const std::array<const char *, 12> names = {"value", "count", "total", "index", "width", "height",
                                            "offset", "buffer", "result", "name", "x", "item"};
const std::array<const char *, 6> operators = {" + ", " - ", " * ", " / ", " % ", " | "};
const std::array<const char *, 8> indents = {"", "", "", "", "    ", "    ", "\t", "  "};

// Japanese names and comments, encoded once.
QByteArray sjis(const char *utf8)
{
    return Cp932Codec::instance().encode(QString::fromUtf8(utf8));
}

} // namespace

QByteArray make(int lines, uint32_t seed)
{
    const std::array<QByteArray, 8> japanese = {sjis("合計"), sjis("件数"), sjis("名前"), sjis("表示位置"),
                                                sjis("結果"), sjis("ｶﾅ値"), sjis("値"), sjis("幅")};
    const std::array<QByteArray, 4> comments = {sjis(" // 初期値"), sjis(" // 更新する"), sjis(" /* 表示 */"),
                                                sjis(" // ソート済み")};

    // The standard fixes this generator's sequence, and a plain remainder, unlike the library's
    // distributions, keeps the picks the same with every standard library.
    std::mt19937 random(seed);
    auto pick = [&](auto &list) -> const auto & { return list[random() % list.size()]; };
    auto number = [&](uint32_t below) { return QByteArray::number(random() % below); };

    QByteArray text;
    // An estimate of 27 bytes a line, 27,000,000 for a million lines, spares repeated regrowth;
    // longer text still fits, as the array grows.
    text.reserve(qsizetype(lines) * 27);
    for (int i = 0; i < lines; ++i) {
        const bool withJapanese = random() % 10 == 0;
        text += pick(indents);
        text += withJapanese ? pick(japanese) : QByteArray(pick(names));
        text += '_';
        text += number(1000);
        text += random() % 3 == 0 ? "=" : " = ";
        text += pick(names);
        text += '_';
        text += number(100);
        if (random() % 3 == 0) {
            text += pick(operators);
            text += number(100);
        }
        if (random() % 8 != 0)
            text += ';';
        // The second draw is made only on Japanese lines: one in ten, then one in two, gives a
        // comment on about one line in twenty.
        if (withJapanese && random() % 2 == 0)
            text += pick(comments);
        else if (random() % 16 == 0)
            text += "  ";
        text += "\r\n";
    }
    return text;
}

} // namespace benchtext
