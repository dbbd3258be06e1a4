// zelvar-swap: the editor's swap of the two sides of '=' as a filter for files and pipes.

#include "SwapCommand.h"
#include "SwapFilter.h"
#include "TextFile.h"
#include "UserError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char *const usage =
    "使い方: zelvar-swap [-i] [ファイル...]\n"
    "\n"
    "Shift-JIS のテキストの各行で、最初の半角イコール記号「=」の左辺と右辺を入れ替えます。\n"
    "両辺の前後の空白は取り除き、行末の「;」は行末に残します。\n"
    "例: 「abc = def;」は「def=abc;」になります。\n"
    "\n"
    "ファイルを指定しないときは標準入力を読みます。結果は標準出力に書き、\n"
    "行の区切りは CR LF になります。置換した式の数は標準エラー出力に書きます。\n"
    "\n"
    "  -i      指定したファイルをその場で書き換えます（古い内容は書き込みが\n"
    "          終わるまで残ります）。\n"
    "  --help  この説明を表示します。\n"
    "\n"
    "終了コード: 0 置換を行った（置換できた式が0個の場合も含む）、\n"
    "            1 対象のデータがない、または半角イコール記号がない、\n"
    "            2 ファイルを読み書きできない、または引数の誤り。\n";

struct Input {
    QString name; // empty for standard input
    QByteArray bytes;
};

QByteArray readStandardInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

void report(const QString &name, const std::string &message)
{
    if (!name.isEmpty())
        std::cerr << name.toStdString() << ": ";
    std::cerr << message << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    bool inPlace = false;
    QStringList files;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            std::cout << usage;
            return 0;
        }
        if (argument == QLatin1String("-i"))
            inPlace = true;
        else if (argument.startsWith(u'-') && argument != QLatin1String("-"))
            return std::cerr << "zelvar-swap: 不明なオプションです: " << argument.toStdString() << "\n" << usage, 2;
        else
            files.append(argument);
    }
    if (inPlace && files.isEmpty()) {
        std::cerr << "zelvar-swap: -i には書き換えるファイルを指定して下さい。\n";
        return 2;
    }

    // Everything is read before anything is written, so a missing file leaves all untouched.
    std::vector<Input> inputs;
    try {
        if (files.isEmpty())
            inputs.push_back({QString(), readStandardInput()});
        for (const QString &file : files) {
            const textfile::FileBytes bytes(file);
            inputs.push_back({file, QByteArray(bytes.view().data(), qsizetype(bytes.view().size()))});
        }
    } catch (const UserError &error) {
        std::cerr << "zelvar-swap: " << error.message().toStdString() << "\n";
        return 2;
    }

    const bool named = inputs.size() > 1;
    int status = 0;
    for (const Input &input : inputs) {
        const QString label = named ? input.name : QString();
        const std::string_view bytes(input.bytes.constData(), size_t(input.bytes.size()));
        switch (zelvar::checkTarget(bytes)) {
        case zelvar::TargetCheck::Blank:
            report(label, zelvar::swapText::blankMessage);
            status = std::max(status, 1);
            continue;
        case zelvar::TargetCheck::NoEquals:
            report(label, zelvar::swapText::noEqualsMessage);
            status = std::max(status, 1);
            continue;
        case zelvar::TargetCheck::Ok:
            break;
        }
        long long count = 0;
        try {
            if (inPlace) {
                QByteArray swapped;
                swapped.reserve(input.bytes.size() + input.bytes.size() / 16);
                count = swapAllLines(bytes, [&](std::string_view piece) { swapped.append(piece.data(), qsizetype(piece.size())); });
                textfile::write(input.name, swapped);
            } else {
                count = swapAllLines(bytes, [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });
            }
        } catch (const UserError &error) {
            std::cerr << "zelvar-swap: " << error.message().toStdString() << "\n";
            status = 2;
            continue;
        }
        report(label, zelvar::swapResultMessage(count));
    }
    if (std::fflush(stdout) != 0) {
        std::cerr << "zelvar-swap: 標準出力への書き込みに失敗しました\n";
        return 2;
    }
    return status;
}
