// Find, find again, go to a line, and replace.

#include "app/MainUnit.h"

#include "app/FindDialog.h"
#include "app/ReplaceDialog.h"
#include "app/WaitCursor.h"
#include "document/DocumentCodec.h"
#include "document/ReplacePattern.h"
#include "editor/EditArea.h"
#include "editor/LineRewrite.h"
#include "swap/SwapCommand.h"

#include <QInputDialog>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

QTextCursor TMainForm::findInWholeText(const std::function<QTextCursor()> &find)
{
    // The text filled so far starts the whole text: a hit in it going down from the caret, or
    // any hit going up, is the one the whole text gives. Only a search past it waits for the rest.
    QTextCursor hit = find();
    // A hit at the end of what is in may go on, or have a word go on, in what is still to come.
    const int filledEnd = MainEdit->TextEnd();
    if (MainEdit->Filling() && (hit.isNull() || hit.selectionEnd() == filledEnd)) {
        WaitCursor wait;
        MainEdit->FinishFill();
        hit = find();
    }
    return hit;
}

void TMainForm::findNext(std::optional<bool> down)
{
    if (FindDialogBox->findWhat().isEmpty()) {
        FindDialogBox->present();
        return;
    }
    const bool downward = down.value_or(FindDialogBox->searchDown());
    const QTextCursor hit = findInWholeText([this, downward] {
        return MainEdit->FindText(FindDialogBox->findWhat(), FindDialogBox->wholeWord(), FindDialogBox->matchCase(),
                                  downward);
    });
    if (hit.isNull()) {
        showNotFound(FindDialogBox->findWhat());
        return;
    }
    MainEdit->setTextCursor(hit);
}

void TMainForm::GoToLine(int line)
{
    // A line past what is in yet may be in the rest of the file.
    if (MainEdit->Filling() && line > MainEdit->Lines()->Count()) {
        WaitCursor wait;
        MainEdit->FinishFill();
    }
    const int index = std::clamp(line, 1, MainEdit->Lines()->Count()) - 1;
    QTextCursor cursor = MainEdit->textCursor();
    cursor.setPosition(MainEdit->LineIndex(index));
    MainEdit->setTextCursor(cursor);
    MainEdit->centerCursor();
}

void TMainForm::askGoToLine()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("GoToLineDialog"));
    dialog.setWindowTitle(QStringLiteral("行へ移動"));
    dialog.setInputMode(QInputDialog::IntInput);
    // The lines still to come while a file fills are not counted yet: any number is taken.
    const int lines = MainEdit->Filling() ? std::numeric_limits<int>::max() : MainEdit->Lines()->Count();
    dialog.setLabelText(MainEdit->Filling() ? QStringLiteral("行番号:") : QStringLiteral("行番号 (1 - %1):").arg(lines));
    dialog.setIntRange(1, lines);
    dialog.setIntValue(MainEdit->LineFromChar(MainEdit->SelStart()) + 1);
    dialog.setOkButtonText(QStringLiteral("移動"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() == QDialog::Accepted)
        GoToLine(dialog.intValue());
}

void TMainForm::showNotFound(const QString &what)
{
    MessageBox(QStringLiteral("テキストファイル \"%1\" が見つかりません。").arg(what), AppTitle, mb::Ok | mb::ScreenCentred);
}

void TMainForm::selectNextHit(const ReplacePattern &pattern)
{
    const bool down = ReplaceDialogBox->searchDown();
    QTextCursor hit;
    {
        // A pattern is matched line by line: through a million lines, about a second.
        WaitCursor wait;
        hit = findInWholeText([&] { return MainEdit->FindPattern(pattern, down); });
    }
    if (hit.isNull()) {
        showNotFound(pattern.request().what);
        return;
    }
    MainEdit->setTextCursor(hit);
}

void TMainForm::ReplaceFindNext()
{
    selectNextHit(ReplacePattern(ReplaceDialogBox->request()));
}

void TMainForm::ReplaceExecute()
{
    // A pattern that is not valid stops here, before anything changes.
    const ReplacePattern pattern(ReplaceDialogBox->request());
    if (MainEdit->Filling()) {
        WaitCursor wait;
        MainEdit->FinishFill();
    }
    // The selection is replaced where it is a hit, within one line; otherwise the next hit is
    // only found.
    const QTextCursor selection = MainEdit->textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const int index = MainEdit->LineFromChar(start);
    QString text = MainEdit->Lines()->LineText(index);
    if (end <= MainEdit->PositionInLine(index, int(text.size()), true)) {
        const int from = MainEdit->OffsetInLine(start);
        const int to = MainEdit->OffsetInLine(end);
        const std::optional<LineHit> hit = pattern.next(text, from, to);
        if (hit && hit->start == from && hit->end == to) {
            const DocumentCodec &codec = MainEdit->Codec();
            const qsizetype length = pattern.replaceOne(text, *hit, codec);
            MainEdit->Lines()->SetLineText(index, text);
            // The search goes on from after the replacement, or from before it going up.
            const bool down = ReplaceDialogBox->searchDown();
            QTextCursor caret = MainEdit->textCursor();
            caret.setPosition(MainEdit->PositionInLine(index, int(down ? from + length : from), down));
            MainEdit->setTextCursor(caret);
        }
    }
    selectNextHit(pattern);
}

void TMainForm::ReplaceAllExecute()
{
    const ReplacePattern pattern(ReplaceDialogBox->request());
    const bool selectionOnly = ReplaceDialogBox->selectionOnly();
    // Where the selection starts and ends now: a cursor would move with the edits.
    const int start = MainEdit->textCursor().selectionStart();
    const int end = MainEdit->textCursor().selectionEnd();
    if (selectionOnly && start == end) {
        MessageBox(QStringLiteral("置換する範囲が選択されていません。\n\n範囲を選択してから「すべて置換」を選んで下さい。"),
                   QStringLiteral("置換"), mb::Ok | mb::IconInformation);
        return;
    }
    std::optional<WaitCursor> wait(std::in_place);
    MainEdit->FinishFill();
    const DocumentCodec &codec = MainEdit->Codec();
    // The lines to go through and where in the first and the last the range starts and ends.
    int firstLine = 0;
    int lastLine = MainEdit->Lines()->Count() - 1;
    int fromOffset = 0;
    int toOffset = -1;
    if (selectionOnly) {
        firstLine = MainEdit->LineFromChar(start);
        lastLine = MainEdit->LineFromChar(end);
        fromOffset = MainEdit->OffsetInLine(start);
        toOffset = MainEdit->OffsetInLine(end);
        // Lines selected whole end at the start of the next line, which is not among them.
        if (toOffset == 0 && lastLine > firstLine) {
            --lastLine;
            toOffset = -1;
        }
    }
    long long count = 0;
    // Where the range ends once replaced: its line, moved by the lines that replacements with a
    // line break have made before it, and the offset in that line.
    int endLine = lastLine;
    qsizetype endOffset = 0;
    {
        LineRewrite rewrite(*MainEdit);
        // The lines are replaced a batch at a time, then written: matching and Qt's edits each
        // keep their own memory in the processor's caches for a while (a regular expression's
        // replace-all took a tenth longer line by line). A replacement that breaks lines moves
        // the lines after it, so then each line is written before the next is read. Each line is
        // read into the same memory and replaced into memory of its batch's that serves again.
        const bool breaksLines = pattern.breaksLines();
        const int batch = breaksLines ? 1 : 256;
        int added = 0; // the lines that replacements have made so far
        QString text;
        std::vector<QString> replaced(batch);
        std::vector<int> changed;
        changed.reserve(batch);
        for (int first = firstLine; first <= lastLine; first += batch) {
            changed.clear();
            for (int i = first; i <= std::min(lastLine, first + batch - 1); ++i) {
                MainEdit->Lines()->LineText(i + added, text);
                const qsizetype from = i == firstLine ? fromOffset : 0;
                qsizetype to = i == lastLine && toOffset >= 0 ? toOffset : text.size();
                QString &line = replaced[size_t(i - first)];
                const qsizetype hits = pattern.replaceAll(text, codec, from, to, line);
                if (hits > 0) {
                    changed.push_back(i);
                    count += hits;
                }
                if (i == lastLine) {
                    // The replacement's breaks are line feeds, as the codec holds text put in.
                    const QStringView before = hits > 0 ? QStringView(line).first(to) : QStringView();
                    endLine = lastLine + added + int(before.count(u'\n'));
                    endOffset = to - (before.lastIndexOf(u'\n') + 1);
                }
            }
            for (const int i : changed) {
                const int lines = breaksLines ? MainEdit->Lines()->Count() : 0;
                MainEdit->Lines()->SetLineText(i + added, replaced[size_t(i - first)]);
                if (breaksLines)
                    added += MainEdit->Lines()->Count() - lines;
            }
        }
    }
    if (selectionOnly && count > 0) {
        // The selection holds what it held, replaced.
        QTextCursor replaced = MainEdit->textCursor();
        replaced.setPosition(start);
        replaced.setPosition(MainEdit->PositionInLine(endLine, int(endOffset), true), QTextCursor::KeepAnchor);
        MainEdit->setTextCursor(replaced);
    }
    wait.reset();
    if (count == 0) {
        showNotFound(pattern.request().what);
        return;
    }
    MessageBox(QStringLiteral("%1個の文字列を置換しました。").arg(count), QString::fromUtf8(zelvar::swapText::doneCaption),
               mb::Ok | mb::IconInformation);
}
