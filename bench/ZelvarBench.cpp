// Speed of the editor on a large document: loading, the swap command and its undo, saving, the
// byte total after an edit, scrolling and typing with line numbers and wrap, and the swap rule
// alone, each next to the floor Qt itself sets.

#include "app/MainUnit.h"
#include "app/ReplaceDialog.h"
#include "app/RecoveryKeeper.h"
#include "bench/BenchText.h"
#include "bytes/Encoding.h"
#include "bytes/Lines.h"
#include "document/ByteTally.h"
#include "document/Cp932Codec.h"
#include "document/ReplacePattern.h"
#include "document/TextFormat.h"
#include "editor/EditArea.h"
#include "editor/LargeAllocations.h"
#include "swap/SwapRule.h"
#include "tests/app/TestAccess.h"

#include <QApplication>
#include <QFile>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

QString decodedText(const QByteArray &bytes)
{
    return textformat::decode(std::string_view(bytes.constData(), size_t(bytes.size()))).text;
}

// The generated document, its decoded text, and the same bytes in a file; made once, in
// Shift-JIS and converted to UTF-8.
struct Document {
    QByteArray bytes;
    QString text;
    QTemporaryDir folder;
    QString path;

    static const Document &get()
    {
        static const Document document(benchtext::make());
        return document;
    }
    // The same text converted to another encoding, made at first use.
    static const Document &in(zelvar::Encoding encoding)
    {
        static std::map<zelvar::Encoding, std::unique_ptr<const Document>> documents;
        std::unique_ptr<const Document> &document = documents[encoding];
        if (!document)
            document.reset(new Document(converted(get().text, encoding)));
        return *document;
    }
    // The same lines with one line of 20,000 characters in the middle, held as pieces.
    static const Document &withLongLine()
    {
        static const Document document(longLineInMiddle(get().bytes));
        return document;
    }

private:
    explicit Document(QByteArray fileBytes) : bytes(std::move(fileBytes))
    {
        const std::string_view view(bytes.constData(), size_t(bytes.size()));
        text = textformat::decode(view, DocumentCodec(zelvar::detectEncoding(view))).text;
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        path = folder.filePath(QStringLiteral("bench.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write the benchmark text");
    }

    static QByteArray longLineInMiddle(const QByteArray &bytes)
    {
        const qsizetype middle = bytes.indexOf('\n', bytes.size() / 2) + 1;
        return bytes.left(middle) + "long = " + QByteArray(19'993, 'x') + "\r\n" + bytes.mid(middle);
    }

    static QByteArray converted(const QString &shiftJisText, zelvar::Encoding encoding)
    {
        const DocumentCodec codec(encoding);
        return textformat::encode(codec.convertFrom(shiftJisText, DocumentCodec()), codec);
    }
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The wall-clock time of one call, and the processor time this thread spent on it, which other
// programs running at the same time disturb far less.
struct CallTime {
    double seconds;
    double cpuSeconds;
};

template <typename Call>
CallTime timeCall(Call &&call)
{
    const double cpuStart = threadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), threadCpuSeconds() - cpuStart};
}

// Whole-document benchmarks run one timed call per repetition, their set-up left out.
void report(benchmark::State &state, const CallTime &time)
{
    state.SetIterationTime(time.seconds);
    state.counters["cpu_ms"] = time.cpuSeconds * 1e3;
}

// Widgets are measured shown at the window's size, as the user has them: the width of the area
// decides how Qt lays the lines out.
void showAtWindowSize(QWidget &widget)
{
    widget.resize(TMainForm::DesignSize);
    widget.show();
    QApplication::processEvents();
}

// A plain QPlainTextEdit set up as the editing area is: the floor for filling it.
std::unique_ptr<QPlainTextEdit> plainEdit()
{
    auto edit = std::make_unique<QPlainTextEdit>();
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFont(EditArea::textFont());
    showAtWindowSize(*edit);
    return edit;
}

std::unique_ptr<EditArea> shownEditArea()
{
    auto edit = std::make_unique<EditArea>();
    showAtWindowSize(*edit);
    return edit;
}

// The whole text in at once, for benchmarks that start from an open document.
void loadWhole(EditArea &edit, const QString &path)
{
    edit.Lines()->LoadFromFile(path);
    edit.FinishFill();
}

std::unique_ptr<TMainForm> loadedForm(QString *lastMessage, const Document &document = Document::get())
{
    auto form = std::make_unique<TMainForm>();
    // Measured at the designed size, whatever the user's settings remember.
    TMainForm::TestAccess(*form).SettingsFile.clear();
    form->messageBoxes().setResponder([lastMessage](const QString &text, const QString &, unsigned) {
        *lastMessage = text;
        return 1;
    });
    showAtWindowSize(*form);
    loadWhole(*TMainForm::TestAccess(*form).MainEdit, document.path);
    QApplication::processEvents();
    return form;
}

void setDocumentCounters(benchmark::State &state, const Document &document = Document::get())
{
    state.counters["lines"] = benchtext::defaultLines;
    state.counters["file_MB"] = double(document.bytes.size()) / 1e6;
}

void rawFill(benchmark::State &state, const Document &document)
{
    for (auto _ : state) {
        auto edit = plainEdit();
        report(state, timeCall([&] { edit->setPlainText(document.text); }));
        if (edit->blockCount() != benchtext::defaultLines + 1)
            state.SkipWithError("the fill lost lines");
    }
    setDocumentCounters(state, document);
}

// Seconds since `start`.
double since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An open as the user has it: the file opens, its first screen is drawn, and the event loop runs
// until the rest of the text is in.
struct OpenTimes {
    CallTime whole;
    double firstScreen = 0;   // from the open to its first screen drawn
    double longestSlice = 0;  // the longest the event loop was held after that
};

OpenTimes openAndFill(EditArea &edit, const QString &path)
{
    OpenTimes times;
    times.whole = timeCall([&] {
        const auto start = std::chrono::steady_clock::now();
        edit.Lines()->LoadFromFile(path);
        edit.viewport()->repaint();
        times.firstScreen = since(start);
        while (edit.Filling()) {
            const auto slice = std::chrono::steady_clock::now();
            QApplication::processEvents();
            times.longestSlice = std::max(times.longestSlice, since(slice));
        }
    });
    return times;
}

// Opens the file at `path` as the user does, once per repetition, and checks that `lines` lines
// and `bytes` bytes went in, with no undo step and the modified flag clear.
void measureOpen(benchmark::State &state, const QString &path, int lines, qint64 bytes)
{
    for (auto _ : state) {
        auto edit = shownEditArea();
        const OpenTimes times = openAndFill(*edit, path);
        report(state, times.whole);
        state.counters["first_screen_ms"] = times.firstScreen * 1e3;
        state.counters["longest_slice_ms"] = times.longestSlice * 1e3;
        if (edit->TextLength() != bytes || edit->Lines()->Count() != lines || edit->document()->isUndoAvailable()
            || edit->Modified())
            state.SkipWithError("the open lost lines or bytes, or left an undo step or the modified flag");
    }
}

void load(benchmark::State &state, const Document &document)
{
    measureOpen(state, document.path, benchtext::defaultLines, document.bytes.size());
    setDocumentCounters(state, document);
}

void BM_RawFill(benchmark::State &state)
{
    rawFill(state, Document::get());
}

void BM_Load(benchmark::State &state)
{
    load(state, Document::get());
}

// The same text in another encoding: its own floor (the decoded text is the same but for the
// characters Shift-JIS keeps apart), and the load that finds the encoding and decodes it.
void BM_RawFillIn(benchmark::State &state, zelvar::Encoding encoding)
{
    rawFill(state, Document::in(encoding));
}

void BM_LoadIn(benchmark::State &state, zelvar::Encoding encoding)
{
    load(state, Document::in(encoding));
}

// A minified file: one line of 20 MB, Japanese and ASCII, held as pieces. The same measures as
// the open above; the whole of it goes in while the event loop runs.
void BM_LoadOneLongLine(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("minified.txt"));
    const QByteArray text = Cp932Codec::instance().encode(
        QString::fromUtf8("var x1=\"日本語テキスト\";function f(a,b){return a+b};").repeated(20 * 1024 * 1024 / 48));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("cannot write the long line");
        return;
    }
    file.close();
    measureOpen(state, path, 1, text.size());
    state.counters["file_MB"] = double(text.size()) / 1e6;
}

// The swap command over every line, then its undo, reported in "undo_ms" and "undo_cpu_ms": both
// need the same document loaded and swapped first, which takes seconds.
// Undoes the command just timed, reported in "undo_ms" and "undo_cpu_ms"; the undo must bring
// `bytes` back.
void undoAndCheck(benchmark::State &state, TMainForm::TestAccess &window, const QByteArray &bytes)
{
    const CallTime undo = timeCall([&] { window.MainEdit->undo(); });
    state.counters["undo_ms"] = undo.seconds * 1e3;
    state.counters["undo_cpu_ms"] = undo.cpuSeconds * 1e3;
    if (window.MainEdit->Text() != bytes)
        state.SkipWithError("the undo did not bring the text back");
}

void swapAndUndo(benchmark::State &state, const Document &document, int swappedLines)
{
    const QString expected = QStringLiteral("%1個の式を置換しました。").arg(swappedLines);
    for (auto _ : state) {
        QString message;
        auto form = loadedForm(&message, document);
        TMainForm::TestAccess window(*form);
        report(state, timeCall([&] { window.ActionZelvarExecute(); }));
        if (message != expected)
            state.SkipWithError(("unexpected result: " + message).toStdString().c_str());
        undoAndCheck(state, window, document.bytes);
    }
    setDocumentCounters(state, document);
}

void BM_SwapAndUndo(benchmark::State &state)
{
    swapAndUndo(state, Document::get(), benchtext::defaultLines);
}

// The same where one line is held as pieces: lines and blocks are then counted apart.
void BM_SwapAndUndoWithLongLine(benchmark::State &state)
{
    swapAndUndo(state, Document::withLongLine(), benchtext::defaultLines + 1);
}

// すべて置換 over the whole text, every line holding hits (each of its "_"), then its undo, reported
// as the swap's: state.range(0) 0 replaces the text "_", 1 the regular expression
// "(\w+)_(\d+)" with its groups swapped.
void BM_ReplaceAllAndUndo(benchmark::State &state)
{
    const Document &document = Document::get();
    const bool regularExpression = state.range(0) == 1;
    const QString expected = QStringLiteral("%1個の文字列を置換しました。").arg(document.text.count(u'_'));
    for (auto _ : state) {
        QString message;
        auto form = loadedForm(&message, document);
        TMainForm::TestAccess window(*form);
        ReplaceDialog *box = window.ReplaceDialogBox;
        box->findChild<QLineEdit *>(QStringLiteral("findWhat"))
            ->setText(regularExpression ? QStringLiteral("(\\w+)_(\\d+)") : QStringLiteral("_"));
        box->findChild<QLineEdit *>(QStringLiteral("replaceWith"))
            ->setText(regularExpression ? QStringLiteral("\\2_\\1") : QStringLiteral("-"));
        box->findChild<QCheckBox *>(QStringLiteral("regularExpression"))->setChecked(regularExpression);
        report(state, timeCall([&] { window.ReplaceAllExecute(); }));
        if (message != expected)
            state.SkipWithError(("unexpected result: " + message).toStdString().c_str());
        undoAndCheck(state, window, document.bytes);
    }
    setDocumentCounters(state, document);
}

// すべて置換 of a regular expression in a minified file, one line of 20 MB held as pieces with a
// hit every 48 characters, and its undo: each hit is matched from where the last one ended,
// never across the whole line again.
void BM_ReplaceAllInOneLongLine(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("minified.txt"));
    const qsizetype hits = 20 * 1024 * 1024 / 48;
    const QByteArray text = Cp932Codec::instance().encode(
        QString::fromUtf8("var x1=\"日本語テキスト\";function f(a,b){return a+b};").repeated(hits));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("cannot write the long line");
        return;
    }
    file.close();
    const QString expected = QStringLiteral("%1個の文字列を置換しました。").arg(hits);
    for (auto _ : state) {
        QString message;
        auto form = std::make_unique<TMainForm>();
        form->messageBoxes().setResponder([&message](const QString &text, const QString &, unsigned) {
            message = text;
            return 1;
        });
        showAtWindowSize(*form);
        TMainForm::TestAccess window(*form);
        loadWhole(*window.MainEdit, path);
        ReplaceDialog *box = window.ReplaceDialogBox;
        box->findChild<QLineEdit *>(QStringLiteral("findWhat"))->setText(QStringLiteral("return (\\w)\\+(\\w)"));
        box->findChild<QLineEdit *>(QStringLiteral("replaceWith"))->setText(QStringLiteral("return \\2-\\1"));
        box->findChild<QCheckBox *>(QStringLiteral("regularExpression"))->setChecked(true);
        report(state, timeCall([&] { window.ReplaceAllExecute(); }));
        if (message != expected)
            state.SkipWithError(("unexpected result: " + message).toStdString().c_str());
        undoAndCheck(state, window, text);
    }
    state.counters["file_MB"] = double(text.size()) / 1e6;
}

void BM_Save(benchmark::State &state)
{
    auto edit = shownEditArea();
    loadWhole(*edit, Document::get().path);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.txt"));
    for (auto _ : state)
        report(state, timeCall([&] { edit->Lines()->SaveToFile(path); }));
    if (QFileInfo(path).size() != Document::get().bytes.size())
        state.SkipWithError("the save lost bytes");
    setDocumentCounters(state);
}

// The resident memory of the process, in bytes.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    return status.readAll().split(' ').value(1).toDouble() * double(sysconf(_SC_PAGESIZE));
}

// The window made wider and narrower again with the whole text in: nothing is laid out anew, and
// no memory is taken ("memory_MB", the growth of the resident memory).
void BM_WidthChange(benchmark::State &state)
{
    auto edit = shownEditArea();
    loadWhole(*edit, Document::get().path);
    QApplication::processEvents();
    const double before = residentBytes();
    for (auto _ : state) {
        const QSize size = edit->size();
        report(state, timeCall([&] {
            edit->resize(size.width() + 100, size.height());
            QApplication::processEvents();
            edit->resize(size);
            QApplication::processEvents();
        }));
    }
    state.counters["memory_MB"] = (residentBytes() - before) / 1e6;
    setDocumentCounters(state);
}

// The whole text, loaded once for the view's benchmarks and kept until the program ends: each run
// sets line numbers (the first argument) and wrap (the second) as it needs them.
EditArea &viewedArea(benchmark::State &state)
{
    static EditArea *const area = [] {
        EditArea *edit = shownEditArea().release();
        loadWhole(*edit, Document::get().path);
        return edit;
    }();
    area->setLineNumbersShown(state.range(0) != 0);
    area->setWrapped(state.range(1) != 0);
    area->repaint();
    return *area;
}

// Scrolling down page by page, each page painted, through lines no run scrolled before (a line
// laid out once keeps its layout).
void BM_ScrollPages(benchmark::State &state)
{
    constexpr int pages = 200;
    static int runs = 0;
    EditArea &edit = viewedArea(state);
    QScrollBar *bar = edit.verticalScrollBar();
    bar->setValue(20'000 + (runs++ % 40) * 24'000);
    edit.repaint();
    for (auto _ : state) {
        const CallTime time = timeCall([&] {
            for (int page = 0; page < pages; ++page) {
                bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
                edit.repaint();
            }
        });
        report(state, time);
        state.counters["page_ms"] = time.seconds * 1e3 / pages;
    }
}

// Wrap turned on and off again with the whole text in: every line's layout is let go, and the
// lines in sight are laid out again.
void BM_WrapToggle(benchmark::State &state)
{
    EditArea &edit = viewedArea(state);
    const double before = residentBytes();
    for (auto _ : state) {
        report(state, timeCall([&] {
            edit.setWrapped(true);
            edit.repaint();
            edit.setWrapped(false);
            edit.repaint();
        }));
    }
    state.counters["memory_MB"] = (residentBytes() - before) / 1e6;
}

// The area made wider and narrower again with lines wrapped: the lines in sight are wrapped anew.
void BM_WidthChangeWrapped(benchmark::State &state)
{
    EditArea &edit = viewedArea(state);
    const QSize size = edit.size();
    for (auto _ : state) {
        report(state, timeCall([&] {
            edit.resize(size.width() + 100, size.height());
            QApplication::processEvents();
            edit.resize(size);
            QApplication::processEvents();
        }));
    }
}

// The text made one size larger and back again, with the whole text in.
void BM_ZoomStep(benchmark::State &state)
{
    EditArea &edit = viewedArea(state);
    for (auto _ : state) {
        report(state, timeCall([&] {
            edit.setZoom(1);
            edit.repaint();
            edit.setZoom(0);
            edit.repaint();
        }));
    }
}

// A one-character edit: typing a character, or deleting the one typed before, so that the line
// keeps its length from one pair of edits to the next.
void editOneCharacter(QTextCursor &cursor, bool &typed)
{
    if (typed)
        cursor.deletePreviousChar();
    else
        cursor.insertText(QStringLiteral("a"));
    typed = !typed;
}

// A one-character edit in the line in sight, and what it shows painted, as the event loop paints it.
void BM_TypeAndPaint(benchmark::State &state)
{
    EditArea &edit = viewedArea(state);
    edit.verticalScrollBar()->setValue(benchtext::defaultLines / 2);
    edit.repaint();
    QTextCursor cursor = edit.cursorForPosition(QPoint(40, edit.viewport()->height() / 2));
    bool typed = false;
    for (auto _ : state) {
        editOneCharacter(cursor, typed);
        QApplication::processEvents();
    }
    if (typed)
        cursor.deletePreviousChar();
}

// The recovery copy of the whole text, written while the window runs: one character typed, then
// the event loop runs until the copy is on disk. "longest_hold_ms" is the longest the loop was
// held meanwhile (taking the text, on the window's thread); the time is from the edit to the copy
// written, the second's wait for typing to stop among it ("write_ms" without it).
void BM_RecoveryCopy(benchmark::State &state)
{
    QString lastMessage;
    auto form = loadedForm(&lastMessage);
    TMainForm::TestAccess parts(*form);
    QTemporaryDir folder;
    parts.RecoveryFolder = folder.filePath(QStringLiteral("zelvar"));
    QTextCursor cursor(parts.MainEdit->document());
    bool typed = false;
    for (auto _ : state) {
        double longest = 0;
        const CallTime whole = timeCall([&] {
            editOneCharacter(cursor, typed);
            const qint64 before = parts.Keeper->copy() ? parts.Keeper->copy()->written.toMSecsSinceEpoch() : -1;
            while (!parts.Keeper->copy() || parts.Keeper->copy()->written.toMSecsSinceEpoch() == before) {
                const auto slice = std::chrono::steady_clock::now();
                QApplication::processEvents();
                longest = std::max(longest, since(slice));
                QThread::usleep(200);
            }
        });
        report(state, whole);
        state.counters["longest_hold_ms"] = longest * 1e3;
        state.counters["write_ms"] = whole.seconds * 1e3 - RecoveryKeeper::IdleMs;
        if (QFileInfo(parts.Keeper->copy()->textPath).size() != parts.MainEdit->TextLength())
            state.SkipWithError("the copy lost bytes");
    }
    setDocumentCounters(state);
}

// A one-character edit in the middle of a document of state.range(0) lines, then the total read.
template <typename Edit, typename ReadTotal>
void editAndRead(benchmark::State &state, Edit &edit, ReadTotal readTotal)
{
    const QByteArray bytes = benchtext::make(int(state.range(0)));
    edit.setPlainText(decodedText(bytes));
    QTextCursor cursor(edit.document()->findBlockByNumber(int(state.range(0) / 2)));
    cursor.movePosition(QTextCursor::NextWord);
    bool typed = false;
    for (auto _ : state) {
        editOneCharacter(cursor, typed);
        benchmark::DoNotOptimize(readTotal());
    }
    state.counters["lines"] = double(state.range(0));
}

void BM_ByteTotalAfterEdit(benchmark::State &state)
{
    auto edit = shownEditArea();
    editAndRead(state, *edit, [&] { return edit->TextLength(); });
}

// The same edit in a plain QPlainTextEdit, which keeps no total: what Qt's own edit costs.
void BM_EditFloor(benchmark::State &state)
{
    auto edit = plainEdit();
    editAndRead(state, *edit, [] { return 0; });
}

// The total's own share of such an edit: the tally's update, timed by receivers of the change
// signal connected just before and just after the tally's, and the reading of the total.
void tallyUpdate(benchmark::State &state, const DocumentCodec &codec)
{
    using Clock = std::chrono::steady_clock;
    // The document of a plain QPlainTextEdit, laid out as the editing area's is.
    auto edit = plainEdit();
    edit->setUndoRedoEnabled(false);
    const QByteArray bytes = benchtext::make(int(state.range(0)));
    edit->setPlainText(decodedText(bytes));
    QTextDocument &document = *edit->document();

    Clock::time_point updateStart;
    Clock::duration update{};
    QObject::connect(&document, &QTextDocument::contentsChange, [&] { updateStart = Clock::now(); });
    ByteTally tally(&document);
    tally.setCodec(codec);
    QObject::connect(&document, &QTextDocument::contentsChange, [&] { update = Clock::now() - updateStart; });

    QTextCursor cursor(document.findBlockByNumber(int(state.range(0) / 2)));
    cursor.movePosition(QTextCursor::NextWord);
    bool typed = false;
    for (auto _ : state) {
        editOneCharacter(cursor, typed);
        const Clock::time_point readStart = Clock::now();
        benchmark::DoNotOptimize(tally.textBytes());
        state.SetIterationTime(std::chrono::duration<double>(update + (Clock::now() - readStart)).count());
    }
    state.counters["lines"] = double(state.range(0));
}

void BM_ByteTallyUpdate(benchmark::State &state)
{
    tallyUpdate(state, DocumentCodec());
}

void BM_ByteTallyUpdateIn(benchmark::State &state, zelvar::Encoding encoding)
{
    tallyUpdate(state, DocumentCodec(encoding));
}

void BM_SwapRule(benchmark::State &state)
{
    const QByteArray &bytes = Document::get().bytes;
    std::vector<std::string_view> lines;
    textlines::forEachLine(std::string_view(bytes.constData(), size_t(bytes.size())),
                           [&](std::string_view line) { lines.push_back(line); });
    int64_t lineBytes = 0;
    for (const std::string_view line : lines)
        lineBytes += int64_t(line.size());

    std::string out;
    for (auto _ : state) {
        int64_t swapped = 0;
        for (const std::string_view line : lines) {
            out.clear();
            swapped += zelvar::swapLineSides(line, out);
        }
        benchmark::DoNotOptimize(swapped);
    }
    state.SetBytesProcessed(state.iterations() * lineBytes);
}

// ReplacePattern::replaceAll alone over every line of the decoded text, as すべて置換 runs it:
// state.range(0) as in BM_ReplaceAllAndUndo.
void BM_ReplaceRule(benchmark::State &state)
{
    const QString &text = Document::get().text;
    std::vector<QStringView> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        lines.push_back(QStringView(text).sliced(start, end - start));
        start = end + 1;
    }
    const bool regularExpression = state.range(0) == 1;
    const ReplacePattern pattern(ReplaceRequest{regularExpression ? QStringLiteral("(\\w+)_(\\d+)") : QStringLiteral("_"),
                                                regularExpression ? QStringLiteral("\\2_\\1") : QStringLiteral("-"), false,
                                                false, regularExpression});
    const DocumentCodec codec;
    for (auto _ : state) {
        qsizetype replaced = 0;
        for (const QStringView line : lines) {
            QString copy = line.toString();
            qsizetype to = copy.size();
            replaced += pattern.replaceAll(copy, codec, 0, to);
        }
        benchmark::DoNotOptimize(replaced);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

double minimum(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// Whole-document runs take seconds: a few repetitions of one timed call each; the summary takes
// the quickest, the least disturbed by other programs.
void wholeDocument(benchmark::internal::Benchmark *benchmark, int repetitions)
{
    benchmark->Iterations(1)
        ->Repetitions(repetitions)
        ->ComputeStatistics("min", minimum)
        ->DisplayAggregatesOnly()
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RawFill)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 4); });
BENCHMARK(BM_Load)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 4); });
// Each encoding other than Shift-JIS, by the name the summary shows.
#define ZELVAR_EACH_ENCODING(MACRO)                                                                \
    MACRO(utf8, zelvar::Encoding::Utf8)                                                            \
    MACRO(utf16le, zelvar::Encoding::Utf16LeBom)                                                   \
    MACRO(utf16be, zelvar::Encoding::Utf16BeBom)                                                   \
    MACRO(eucjp, zelvar::Encoding::EucJp)                                                          \
    MACRO(iso2022jp, zelvar::Encoding::Iso2022Jp)
#define ZELVAR_OPEN_IN(name, encoding)                                                             \
    BENCHMARK_CAPTURE(BM_RawFillIn, name, encoding)->Apply([](auto *b) { wholeDocument(b, 3); }); \
    BENCHMARK_CAPTURE(BM_LoadIn, name, encoding)->Apply([](auto *b) { wholeDocument(b, 3); });
ZELVAR_EACH_ENCODING(ZELVAR_OPEN_IN)
BENCHMARK(BM_LoadOneLongLine)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_SwapAndUndo)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 2); });
BENCHMARK(BM_SwapAndUndoWithLongLine)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 2); });
BENCHMARK(BM_ReplaceAllAndUndo)->Arg(0)->Arg(1)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 2); });
BENCHMARK(BM_ReplaceAllInOneLongLine)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 2); });
BENCHMARK(BM_WidthChange)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 2); });
BENCHMARK(BM_RecoveryCopy)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_Save)->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
// Line numbers off or on, wrap off or on.
BENCHMARK(BM_ScrollPages)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_TypeAndPaint)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapToggle)->Args({1, 0})->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_WidthChangeWrapped)->Args({1, 1})->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_ZoomStep)->Args({1, 0})->Apply([](benchmark::internal::Benchmark *b) { wholeDocument(b, 3); });
BENCHMARK(BM_ByteTotalAfterEdit)->Arg(10'000)->Arg(benchtext::defaultLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditFloor)->Arg(10'000)->Arg(benchtext::defaultLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ByteTallyUpdate)
    ->Arg(10'000)
    ->Arg(benchtext::defaultLines)
    ->Iterations(20'000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
#define ZELVAR_TALLY_IN(name, encoding)                                                            \
    BENCHMARK_CAPTURE(BM_ByteTallyUpdateIn, name, encoding)                                        \
        ->Arg(10'000)                                                                              \
        ->Arg(benchtext::defaultLines)                                                             \
        ->Iterations(20'000)                                                                       \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMicrosecond);
ZELVAR_EACH_ENCODING(ZELVAR_TALLY_IN)
BENCHMARK(BM_SwapRule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceRule)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    mapLargeAllocations();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
