// zelvar-swap: the editor's swap of the two sides of '=' as a filter for files and pipes.

#include "document/FileDescriptor.h"
#include "document/FileError.h"
#include "document/FileReading.h"
#include "document/FileReplacement.h"
#include "document/TextFormat.h"
#include "document/UserError.h"
#include "swap/SwapCommand.h"
#include "swap/SwapFilter.h"

#include <QByteArray>

#include <cerrno>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char usage[] =
    "使い方: zelvar-swap [-i] [--encoding 文字コード] [--] [ファイル...]\n"
    "\n"
    "テキストの各行で、最初の半角イコール記号「=」の左辺と右辺を入れ替えます。\n"
    "両辺の前後の空白は取り除き、行末の「;」は行末に残します。\n"
    "例: 「abc = def;」は「def=abc;」になります。\n"
    "\n"
    "ファイルを指定しないとき、およびファイル名「-」の位置では標準入力を読みます。\n"
    "結果は標準出力に書きます。各行の改行（CR LF、LF、CR、最終行の改行なし）は入力のまま\n"
    "残します。置換した式の数は標準エラー出力に書きます。扱えるのは 1 つのテキストにつき\n"
    "1 GB までです。\n"
    "\n"
    "  -i      指定したファイルをその場で書き換えます。すべてのファイルを読み、新しい内容を\n"
    "          すべて書き終えてから（一時ファイル、または元の内容のバックアップを作って）\n"
    "          各ファイルを順に置き換えます。それまでに失敗したときは、どのファイルも\n"
    "          書き換えません。置き換えの途中で失敗したとき（終了コード 2）は、置換数を表示した\n"
    "          ファイルだけが書き換え済みです。失敗したファイルは元の内容のままで（元に\n"
    "          戻せなかったときは元の内容のバックアップの場所を表示します）、それより後の\n"
    "          ファイルも元のままです。所有者、グループ、アクセス権、ハードリンクは保たれ、\n"
    "          シンボリックリンクはリンク先のファイルを書き換えます。\n"
    "  --encoding auto|shift-jis|utf-8|utf-16le|utf-16be|euc-jp|iso-2022-jp\n"
    "          テキストの文字コード。auto（既定）では、エディタがファイルを開くときと同じ\n"
    "          規則で判定します（BOM、各文字コードとしての正しさと文字の並び）。\n"
    "          結果は入力と同じ文字コードで書き、BOM があれば残します。\n"
    "  --      これより後の引数はすべてファイル名として扱います。\n"
    "  --help  この説明を表示します。\n"
    "\n"
    "終了コード: 0 置換を行った（置換できた式が0個の場合も含む）、\n"
    "            1 対象のデータがない、または半角イコール記号がない、\n"
    "            2 ファイルや標準入出力を読み書きできない、メモリが足りない、または引数の誤り。\n";

constexpr int failed = 2;

// A text to swap: a file named on the command line, its name kept as the bytes it was given as,
// or standard input ("-").
struct Input {
    QByteArray name;
    QByteArray bytes;
    zelvar::Encoding encoding = zelvar::Encoding::ShiftJis;

    bool isStandardInput() const { return name == "-"; }
    std::string_view view() const { return {bytes.constData(), size_t(bytes.size())}; }
    // The text without the mark of its encoding.
    std::string_view text() const { return textformat::textBytes(view(), encoding); }
};

// Reads the value of --encoding into `encoding`: none for "auto", where each text's bytes decide.
// False for a name that is none of them. A text with the mark of the Unicode encoding named keeps it.
bool readEncodingName(const QByteArray &name, std::optional<zelvar::Encoding> &encoding)
{
    using zelvar::Encoding;
    static const std::pair<const char *, Encoding> names[] = {
        {"shift-jis", Encoding::ShiftJis}, {"utf-8", Encoding::Utf8},   {"utf-16le", Encoding::Utf16Le},
        {"utf-16be", Encoding::Utf16Be},   {"euc-jp", Encoding::EucJp}, {"iso-2022-jp", Encoding::Iso2022Jp}};
    if (name == "auto") {
        encoding.reset();
        return true;
    }
    for (const auto &[known, value] : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0) {
            encoding = value;
            return true;
        }
    }
    return false;
}

void say(const std::string &message)
{
    std::cerr << "zelvar-swap: " << message << '\n';
}

// A message about one input, after its name when several are given.
void report(const Input &input, bool named, const std::string &message)
{
    if (named)
        std::cerr << (input.isStandardInput() ? std::string("標準入力") : input.name.toStdString()) << ": ";
    std::cerr << message << '\n';
}

std::string messageOf(const UserError &error, const QByteArray &name)
{
    const auto *fileError = dynamic_cast<const FileError *>(&error);
    if (!fileError)
        return error.message().toStdString();
    return fileError->namesTheFile() ? fileError->text() : name.toStdString() + ": " + fileError->text();
}

QByteArray readStandardInput()
{
    QByteArray bytes;
    switch (textfile::readDescriptor(STDIN_FILENO, bytes)) {
    case textfile::ReadResult::Complete:
        return bytes;
    case textfile::ReadResult::TooLarge:
        throw UserError(QStringLiteral("標準入力のデータが大きすぎます（扱えるのは 1 GB までです）"));
    case textfile::ReadResult::Failed:
        break;
    }
    throw UserError(QStringLiteral("標準入力を読めません"));
}

// The editor's two refusals of a text: reported, and false.
bool isSwappable(const Input &input, bool named)
{
    switch (zelvar::checkTarget(input.text())) {
    case zelvar::TargetCheck::Blank:
        report(input, named, zelvar::swapText::blankMessage);
        return false;
    case zelvar::TargetCheck::NoEquals:
        report(input, named, zelvar::swapText::noEqualsMessage);
        return false;
    case zelvar::TargetCheck::Ok:
        break;
    }
    return true;
}

std::string writeFailure(const char *what, int error)
{
    return what + writeErrorReason(error).toStdString();
}

int writeSwapped(const std::vector<Input> &inputs, bool named)
{
    int status = 0;
    for (const Input &input : inputs) {
        if (!isSwappable(input, named)) {
            status = 1;
            continue;
        }
        int error = 0;
        const long long count = swapAllLines(input.view(), input.encoding, [&](std::string_view piece) {
            if (error == 0 && !writeAll(STDOUT_FILENO, piece))
                error = errno;
        });
        // The count is told only for text that was handed over whole.
        if (error != 0) {
            say(writeFailure("標準出力への書き込みに失敗しました", error));
            return failed;
        }
        report(input, named, zelvar::swapResultMessage(count));
    }
    // Some file systems report a failed write only when the file is closed.
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF) {
        say(writeFailure("標準出力への書き込みに失敗しました", errno));
        return failed;
    }
    return status;
}

// All or nothing: every new content is written (temporary files, backups) before any file is
// replaced. Only a failure of a replacement itself leaves the files before it replaced.
int rewriteFiles(std::vector<Input> &inputs, bool named)
{
    struct Prepared {
        const Input *input;
        long long count;
        std::unique_ptr<FileReplacement> replacement;
    };
    std::vector<Prepared> prepared;
    int status = 0;
    for (Input &input : inputs) {
        if (!isSwappable(input, named)) {
            status = 1;
            continue;
        }
        QByteArray swapped;
        swapped.reserve(input.bytes.size() + input.bytes.size() / 16);
        const long long count = swapAllLines(input.view(), input.encoding, [&](std::string_view piece) {
            swapped.append(piece.data(), qsizetype(piece.size()));
        });
        input.bytes = QByteArray();
        try {
            prepared.push_back({&input, count, std::make_unique<FileReplacement>(input.name, swapped)});
        } catch (const UserError &error) {
            say(messageOf(error, input.name));
            say("どのファイルも書き換えていません。");
            return failed;
        }
    }
    for (size_t i = 0; i < prepared.size(); ++i) {
        try {
            prepared[i].replacement->commit();
        } catch (const UserError &error) {
            say(messageOf(error, prepared[i].input->name));
            std::string untouched;
            for (size_t later = i + 1; later < prepared.size(); ++later)
                untouched += ' ' + prepared[later].input->name.toStdString();
            if (!untouched.empty())
                untouched = "次のファイルは元のままです:" + untouched;
            say("書き換えを中止しました。" + untouched);
            return failed;
        }
        report(*prepared[i].input, named, zelvar::swapResultMessage(prepared[i].count));
    }
    return status;
}

int run(int argc, char *argv[])
{
    bool inPlace = false;
    bool optionsEnded = false;
    std::optional<zelvar::Encoding> encoding; // none: each text's bytes decide
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        // Names are used as the bytes they are: they need not be valid in any encoding.
        const QByteArray argument(argv[i]);
        if (optionsEnded || !argument.startsWith('-') || argument == "-") {
            inputs.push_back({argument, {}});
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-i") {
            inPlace = true;
        } else if (argument == "--encoding" || argument.startsWith("--encoding=")) {
            QByteArray name;
            if (argument != "--encoding")
                name = argument.mid(qsizetype(sizeof "--encoding=") - 1);
            else if (i + 1 < argc)
                name = argv[++i];
            if (!readEncodingName(name, encoding)) {
                std::cerr << "zelvar-swap: 文字コードは auto、shift-jis、utf-8、utf-16le、utf-16be、euc-jp、iso-2022-jp のいずれかを指定して下さい: "
                          << name.toStdString() << '\n';
                return failed;
            }
        } else if (argument == "--help" || argument == "-h") {
            if (!writeAll(STDOUT_FILENO, usage) || ::close(STDOUT_FILENO) != 0) {
                say(writeFailure("標準出力への書き込みに失敗しました", errno));
                return failed;
            }
            return 0;
        } else {
            std::cerr << "zelvar-swap: 不明なオプションです: " << argument.toStdString() << '\n' << usage;
            return failed;
        }
    }
    if (inPlace && inputs.empty()) {
        say("-i には書き換えるファイルを指定して下さい。");
        return failed;
    }
    if (inputs.empty())
        inputs.push_back({"-", {}});
    for (const Input &input : inputs) {
        if (inPlace && input.isStandardInput()) {
            say("-i では標準入力を書き換えられません。");
            return failed;
        }
    }

    // Everything is read before anything is written, so a file that cannot be read leaves all
    // untouched.
    try {
        for (Input &input : inputs) {
            input.bytes = input.isStandardInput() ? readStandardInput()
                                                  : textfile::readFile(input.name, textfile::Accept::AnyFile);
            input.encoding = textformat::fileEncoding(input.view(), encoding);
        }
    } catch (const UserError &error) {
        say(messageOf(error, {}));
        return failed;
    }

    const bool named = inputs.size() > 1;
    return inPlace ? rewriteFiles(inputs, named) : writeSwapped(inputs, named);
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        say("メモリが不足しているため、処理を完了できませんでした。");
        return failed;
    }
}
