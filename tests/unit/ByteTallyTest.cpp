/*
 * Checks that ByteTally's running count of the bytes a document would take when saved equals a
 * count made from scratch. The usual test fills a LaidOutDocument, attaches a tally, changes the
 * document through cursors, undo or redo, and compares textBytes() with savedBytes(), which
 * encodes the whole text anew. Where a text comes with known line lengths, replaceWholeText()
 * holds the counting back and hands the lengths over. The last tests turn to a change of encoding
 * and to lines held as pieces.
 */
#include "document/ByteTally.h"

#include "document/LinePieces.h"
#include "document/TextFormat.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace {

// QTextDocument lays text out with fonts, which needs a QGuiApplication: one for all tests.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // The platform is read when the application is constructed, so it is set before that; a value
    // chosen outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication goes on referring to argc and argv as long as it lives, so they are static
    // like the application itself.
    static int argc = 1;
    static char name[] = "document_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

// A document laid out like the editing area's: Qt reports contentsChange only once a document
// has a layout.
class LaidOutDocument : public QTextDocument {
public:
    LaidOutDocument()
    {
        ensureApplication();
        documentLayout();
    }
};

// The byte length of the document saved now, counted from scratch.
qint64 savedBytes(const QTextDocument &document)
{
    return textformat::encode(document.toRawText()).size();
}

// A whole new text whose line lengths its maker knows, as the editor opens a file.
void replaceWholeText(ByteTally &tally, QTextDocument &document, const QString &text, std::vector<int> lineBytes,
                      const DocumentCodec &codec = DocumentCodec())
{
    {
        // The guard covers just the change of text, which would otherwise be counted, and is gone
        // before reset() hands over the lengths. `lineBytes` has one entry for a line, without its
        // break.
        const ByteTally::Uncounted uncounted(tally);
        document.setPlainText(text);
    }
    tally.reset(std::move(lineBytes), codec);
}

class ByteTallyTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
};

// ---------------------------------------------------------------------------------------------
// Single edits, their undo and redo

struct EditCase {
    const char *name;
    QString initial;
    std::function<void(QTextDocument &)> edit;
};

void PrintTo(const EditCase &c, std::ostream *out)
{
    *out << c.name;
}

class ByteTallyEditTest : public ByteTallyTest, public testing::WithParamInterface<EditCase> {};

// The count is compared before the edit, after it and after each single undo and redo, so a tally
// that drifts on the way and recovers at the end is caught too.
TEST_P(ByteTallyEditTest, FollowsEditUndoAndRedo)
{
    LaidOutDocument document;
    document.setPlainText(GetParam().initial);
    ByteTally tally(&document);
    EXPECT_EQ(tally.textBytes(), savedBytes(document)) << "before";

    GetParam().edit(document);
    const QString edited = document.toRawText();
    EXPECT_EQ(tally.textBytes(), savedBytes(document)) << "after the edit";

    // Asked before the loop uses the steps up. setPlainText() and clear() empty the undo history,
    // so in those two cases the first text cannot come back and is not compared.
    const bool undoable = document.isUndoAvailable();  // not so for a whole new text
    while (document.isUndoAvailable()) {
        document.undo();
        EXPECT_EQ(tally.textBytes(), savedBytes(document)) << "after undo";
    }
    if (undoable) {
        EXPECT_EQ(document.toPlainText(), GetParam().initial);
    }
    while (document.isRedoAvailable()) {
        document.redo();
        EXPECT_EQ(tally.textBytes(), savedBytes(document)) << "after redo";
    }
    EXPECT_EQ(document.toRawText(), edited);
}

// Helpers for the table: a cursor at a position, or over a range.
QTextCursor at(QTextDocument &document, int position)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    return cursor;
}

// The anchor stays at `from`, so the selection reaches from there up to, but not including, the
// character at `to`.
QTextCursor over(QTextDocument &document, int from, int to)
{
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor;
}

// Goes by UTF-16 units: the emoji in type_no_code_and_emoji arrives as two insertions, and after
// the first the document holds half a character. The cursor moves along behind what it inserts.
void typeEach(QTextCursor cursor, const QString &text)
{
    for (QChar c : text)
        cursor.insertText(QString(c));
}

// 14 characters: the breaks stand at 3 and 8, the lines start at 0, 4 and 9. So
// deletePreviousChar() at 4 and deleteChar() at 3 remove the same break, and over(d, 2, 10) takes
// "c", the second line with the breaks around it, and "ｱ".
const QString threeLines = QStringLiteral("abc\nかなカナ\nｱｲｳ漢字");

INSTANTIATE_TEST_SUITE_P(
    Edits, ByteTallyEditTest,
    testing::Values(
        EditCase{"type_into_empty", "", [](QTextDocument &d) { typeEach(at(d, 0), QStringLiteral("aあｱ漢")); }},
        EditCase{"type_mid_line", threeLines, [](QTextDocument &d) { typeEach(at(d, 5), QStringLiteral("xい")); }},
        EditCase{"type_at_end", threeLines,
                 [](QTextDocument &d) { typeEach(at(d, int(threeLines.size())), QStringLiteral("終")); }},
        EditCase{"type_no_code_and_emoji", "ab", [](QTextDocument &d) { typeEach(at(d, 1), QStringLiteral("é😀")); }},
        EditCase{"break_mid_line", threeLines, [](QTextDocument &d) { at(d, 6).insertBlock(); }},
        EditCase{"break_at_start", threeLines, [](QTextDocument &d) { at(d, 0).insertText("\n"); }},
        EditCase{"break_at_end", threeLines, [](QTextDocument &d) { at(d, int(threeLines.size())).insertText("\n"); }},
        EditCase{"breaks_in_empty", "", [](QTextDocument &d) { typeEach(at(d, 0), "\n\n\n"); }},
        EditCase{"join_by_backspace", threeLines, [](QTextDocument &d) { at(d, 4).deletePreviousChar(); }},
        EditCase{"join_by_delete", threeLines, [](QTextDocument &d) { at(d, 3).deleteChar(); }},
        EditCase{"join_all", threeLines,
                 [](QTextDocument &d) {
                     at(d, 8).deletePreviousChar();
                     at(d, 3).deleteChar();
                 }},
        EditCase{"paste_lines_mid_line", threeLines,
                 [](QTextDocument &d) { at(d, 5).insertText(QStringLiteral("一\n二二\n\n三")); }},
        EditCase{"paste_crlf_and_paragraph", threeLines,
                 [](QTextDocument &d) { at(d, 1).insertText(QStringLiteral("x\r\ny\u2029z\r")); }},
        EditCase{"paste_ending_in_break", threeLines,
                 [](QTextDocument &d) { at(d, 0).insertText(QStringLiteral("前\n")); }},
        EditCase{"remove_across_lines", threeLines, [](QTextDocument &d) { over(d, 2, 10).removeSelectedText(); }},
        EditCase{"remove_everything", threeLines,
                 [](QTextDocument &d) { over(d, 0, int(threeLines.size())).removeSelectedText(); }},
        EditCase{"remove_whole_lines", threeLines, [](QTextDocument &d) { over(d, 0, 8).removeSelectedText(); }},
        EditCase{"replace_across_lines_with_lines", threeLines,
                 [](QTextDocument &d) { over(d, 1, 9).insertText(QStringLiteral("あ\nい\nう\nえ")); }},
        EditCase{"replace_line_with_one_char", threeLines, [](QTextDocument &d) { over(d, 4, 8).insertText("-"); }},
        EditCase{"grouped_edits", threeLines,
                 [](QTextDocument &d) {
                     // Works from the end of the text towards its start, so that the positions 1,
                     // 5 and 0 still mean what they did. Edits through other cursors join the open
                     // block: all three become one undo step, and Qt reports them as one change
                     // when the block ends.
                     QTextCursor cursor = at(d, 0);
                     cursor.beginEditBlock();
                     cursor.setPosition(int(threeLines.size()));
                     cursor.insertText(QStringLiteral("\n末尾"));
                     over(d, 1, 5).insertText(QStringLiteral("頭"));
                     at(d, 0).insertText(QStringLiteral("\n\n"));
                     cursor.endEditBlock();
                 }},
        EditCase{"set_plain_text", threeLines, [](QTextDocument &d) { d.setPlainText(QStringLiteral("x\n\nいろは")); }},
        EditCase{"clear", threeLines, [](QTextDocument &d) { d.clear(); }}),
    [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Loading a whole text with its line lengths known

struct LoadCase {
    const char *name;
    std::string file;
};

void PrintTo(const LoadCase &c, std::ostream *out)
{
    *out << c.name;
}

class ByteTallyLoadTest : public ByteTallyTest, public testing::WithParamInterface<LoadCase> {};

// The same text is set twice: first plainly, so that the tally has to count it, then with the
// lengths that decode() found. Both ways must give the same sum.
TEST_P(ByteTallyLoadTest, CountsLoadedTextWithAndWithoutKnownLengths)
{
    const textformat::DecodedText decoded = textformat::decode(GetParam().file);
    // The measure is what a save would write, which need not be as long as the file itself.
    const qint64 fileBytes = textformat::encode(decoded.text).size();

    LaidOutDocument document;
    document.setPlainText(QStringLiteral("earlier\ntext"));
    // Built over an earlier text, so the comparisons below also show that nothing of it stays in
    // the sum.
    ByteTally tally(&document);

    document.setPlainText(decoded.text);
    EXPECT_EQ(tally.textBytes(), fileBytes) << "without lengths";

    replaceWholeText(tally, document, decoded.text, decoded.lineBytes);
    EXPECT_EQ(tally.textBytes(), fileBytes) << "with lengths";

    // Editing goes on from the lengths given.
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\n追加"));
    EXPECT_EQ(tally.textBytes(), savedBytes(document)) << "after an edit";
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(tally.textBytes(), 0) << "after removing everything";
}

INSTANTIATE_TEST_SUITE_P(Files, ByteTallyLoadTest,
                         testing::Values(LoadCase{"empty", ""},
                                         LoadCase{"one_line", "\x82\xA0\x82\xA2"},
                                         LoadCase{"one_break", "\r\n"},
                                         LoadCase{"lines_with_invalid_bytes", "ab\r\n\x81\n\x87\x90\xFF\r\r\nend"},
                                         LoadCase{"trailing_break", "a\r\nb\r\n"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ByteTallyTest, GivenLengthsAreTakenWithoutCounting)
{
    // Lengths unlike the text's own show that the tally did not count the lines again.
    LaidOutDocument document;
    ByteTally tally(&document);
    replaceWholeText(tally, document, QStringLiteral("a\nb\nc"), {10, 20, 30});
    // Two bytes for each break between lines: 60 + 4 = 64, where the text itself would give 3 + 4
    // = 7.
    EXPECT_EQ(tally.textBytes(), 10 + 20 + 30 + 2 * 2);

    replaceWholeText(tally, document, QStringLiteral("a\nb"), {7, 1});
    EXPECT_EQ(tally.textBytes(), 7 + 2 + 1);

    // A line replaced inside one edit, its length told.
    QTextCursor cursor(&document);
    {
        // The guard must outlive endEditBlock(), since Qt reports the grouped change there;
        // without it the line would be counted and the 40 lost.
        const ByteTally::Uncounted uncounted(tally);
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("xyz"));
        tally.setLineBytes(0, 40);
        cursor.endEditBlock();
    }
    EXPECT_EQ(tally.textBytes(), 40 + 2 + 1);

    // Changes made outside one are counted: here the last line's.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("あ"));
    // The last line is counted afresh, one byte for "b" and two for "あ", while the first keeps its
    // given 40: the edit did not make the tally count the line it left alone.
    EXPECT_EQ(tally.textBytes(), 40 + 2 + 3);
}

TEST_F(ByteTallyTest, LengthsThatDoNotFitAreCounted)
{
    LaidOutDocument document;
    ByteTally tally(&document);
    // Two lengths for three lines: taking them would leave a line without a length, so the tally
    // counts the text instead.
    replaceWholeText(tally, document, QStringLiteral("あ\nい\nう"), {1, 2});
    EXPECT_EQ(tally.textBytes(), savedBytes(document));
}

// ---------------------------------------------------------------------------------------------
// Random editing

TEST_F(ByteTallyTest, SeededRandomEditsMatchFullRecount)
{
    // Insertions with and without breaks, removals within and across lines, grouped edits,
    // undo, redo and reloads, each followed by a full recount.
    const QString pool = QStringLiteral("ab \n\nあい漢字ｱｲ\u2252é😀\t");
    // The fixed seed repeats the same sequence from run to run, so the step number in a failure
    // message leads back to the same edit.
    std::mt19937 random(4242);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    LaidOutDocument document;
    ByteTally tally(&document);

    auto randomText = [&] {
        QString text;
        for (int i = uniform(1, 12); i > 0; --i) {
            const QChar c = pool[uniform(0, int(pool.size()) - 1)];
            // The emoji fills two units of the pool. Whichever half is drawn, the whole character
            // is added, so the inserted text itself has no lone halves.
            if (c.isHighSurrogate() || c.isLowSurrogate())
                text += QStringLiteral("😀");
            else
                text += c;
        }
        if (uniform(0, 9) == 0)
            text += QStringLiteral("\r\n");
        return text;
    };
    // Many lines, so that edits also land far from the first line.
    auto randomLines = [&] {
        QString text;
        for (int i = uniform(50, 150); i > 0; --i)
            text += randomText() + u'\n';
        return text;
    };
    document.setPlainText(randomLines());

    auto randomCursor = [&](bool selection) {
        // Positions between the halves of a surrogate pair are allowed: the document allows them.
        const int end = document.characterCount() - 1;
        QTextCursor cursor(&document);
        cursor.setPosition(uniform(0, end));
        // The second position may lie before the first or on it, so selections run both ways and
        // can be empty.
        if (selection)
            cursor.setPosition(uniform(0, end), QTextCursor::KeepAnchor);
        return cursor;
    };
    auto randomEdit = [&]() -> std::string {
        switch (uniform(0, 5)) {
        case 0:
        case 1:
            randomCursor(false).insertText(randomText());
            return "insert";
        case 2:
            randomCursor(true).removeSelectedText();
            return "remove";
        case 3:
            randomCursor(true).insertText(randomText());
            return "replace";
        case 4:
            if (uniform(0, 1))
                randomCursor(false).deletePreviousChar();
            else
                randomCursor(false).deleteChar();
            return "delete char";
        default:
            randomCursor(false).insertBlock();
            return "break";
        }
    };

    for (int step = 0; step < 600; ++step) {
        std::string what;
        // Of the 20 numbers, 11 make a single edit, 2 a group, 3 an undo, 2 a redo, 1 a reload and
        // 1 a plain setPlainText().
        const int kind = uniform(0, 19);
        if (kind < 11) {
            what = randomEdit();
        } else if (kind < 13) {
            // The block belongs to the document and not to this cursor, so the edits that
            // randomEdit() makes through its own cursors join it and are undone together.
            QTextCursor cursor(&document);
            cursor.beginEditBlock();
            for (int i = uniform(2, 4); i > 0; --i)
                what += randomEdit() + " ";
            cursor.endEditBlock();
            what = "group: " + what;
        } else if (kind < 16) {
            document.undo();
            what = "undo";
        } else if (kind < 18) {
            document.redo();
            what = "redo";
        } else if (kind < 19) {
            // Encoding and decoding, as a save and a load would do, gives a text and line lengths
            // from the same decode, so they fit each other even where a character has no code.
            const QByteArray bytes = textformat::encode(document.toRawText() + randomText());
            const textformat::DecodedText decoded = textformat::decode(bytes.toStdString());
            replaceWholeText(tally, document, decoded.text, decoded.lineBytes);
            what = "reload";
        } else {
            document.setPlainText(randomLines());
            what = "set text";
        }
        // Stops at the first difference, because later steps would build on a count that is
        // already wrong.
        ASSERT_EQ(tally.textBytes(), savedBytes(document)) << "step " << step << ": " << what;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The document's encoding

TEST_F(ByteTallyTest, CountsInTheDocumentsEncodingAndRecountsWhenItChanges)
{
    const DocumentCodec utf8(zelvar::Encoding::Utf8);
    const auto savedIn = [](const QTextDocument &document, const DocumentCodec &codec) {
        return textformat::encode(document.toRawText(), codec).size();
    };
    LaidOutDocument document;
    document.setPlainText(QStringLiteral("x = ぁ;\n値 😀 ｱ"));
    ByteTally tally(&document);
    EXPECT_EQ(tally.textBytes(), savedBytes(document));

    tally.setCodec(utf8);
    // In UTF-8 "x = ぁ;" has five characters of one byte and one of three, which makes 8. The
    // second line has 3 + 1 + 4 + 1 + 3 = 12, and the break adds 2: 22 in all.
    EXPECT_EQ(tally.textBytes(), 8 + 2 + 12);
    EXPECT_EQ(tally.textBytes(), savedIn(document, utf8));

    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("😀\né"));
    EXPECT_EQ(tally.textBytes(), savedIn(document, utf8));
    cursor.deletePreviousChar();
    EXPECT_EQ(tally.textBytes(), savedIn(document, utf8));
    document.undo();
    EXPECT_EQ(tally.textBytes(), savedIn(document, utf8));

    // No edit is needed here: the change of codec alone makes the tally count the same text again.
    tally.setCodec(DocumentCodec());
    EXPECT_EQ(tally.textBytes(), savedBytes(document));

    // A whole new text whose lengths are given in UTF-8: the edits after it count in UTF-8 too.
    replaceWholeText(tally, document, QStringLiteral("あ\nb"), {3, 1}, utf8);
    // 3 bytes for "あ", 2 for the break and 1 for "b". The codec handed to reset() also holds for
    // the insertion below, where "い" adds three bytes instead of two.
    EXPECT_EQ(tally.textBytes(), 3 + 2 + 1);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("い"));
    EXPECT_EQ(tally.textBytes(), savedIn(document, utf8));
}

// Deleting a line whose next block is a piece of it leaves that piece's format in the line's
// place: the tally gives the line its start back, in the same undo step, but only once Qt has
// told every listener of the deletion, so that none of them sees the document change meanwhile.
TEST_F(ByteTallyTest, LostPieceMarkComesBackAfterTheChangeIsReported)
{
    LaidOutDocument document;
    document.setPlainText(QStringLiteral("ab\ncd\nef"));
    // Marks "ef" as the continuation of "cd". This comes before the tally exists, which therefore
    // has to find the mark when it is built.
    QTextCursor(document.findBlockByNumber(2)).setBlockFormat(linepieces::laterPieceFormat());
    std::vector<bool> heardBefore;
    std::vector<bool> heardAfter;
    // One listener hears the change before the tally, one after it.
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int position) {
        heardBefore.push_back(linepieces::isLaterPiece(document.findBlock(position)));
    });
    // Its place between the two connections matters: Qt calls the slots of a signal in the order
    // they were connected.
    ByteTally tally(&document);
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int position) {
        heardAfter.push_back(linepieces::isLaterPiece(document.findBlock(position)));
    });
    ASSERT_EQ(tally.laterPieceCount(), 1);
    // Taken before the deletion, to see after one undo that no step of the mend is left over.
    const int steps = document.availableUndoSteps();

    over(document, 3, 6).removeSelectedText(); // "cd" and its break: "ef" moves into its place
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ab\nef"));
    EXPECT_FALSE(linepieces::isLaterPiece(document.findBlockByNumber(1))) << "a line again";
    EXPECT_EQ(tally.laterPieceCount(), 0);
    // Had the tally changed the format inside its own slot, the later listener would find an
    // unmarked line where the earlier one found a piece.
    EXPECT_EQ(heardBefore, heardAfter) << "the mark changed while the deletion was reported";

    document.undo();
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ab\ncd\nef"));
    EXPECT_TRUE(linepieces::isLaterPiece(document.findBlockByNumber(2)));
    EXPECT_EQ(document.availableUndoSteps(), steps) << "the mend is part of the deletion's undo step";
}
