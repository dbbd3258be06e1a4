// The window's own commands and events: message boxes and how a command's error reaches one, the
// swap, what the commands are enabled for, the view, help, version and copy-all. The other jobs
// have files of their own: FileCommands, SearchCommands, RecentFiles, SessionEnd, StatusBar,
// DiskChanges; the window is built in MainWindowSetup.

#include "app/MainUnit.h"

#include "app/WaitCursor.h"
#include "app/WindowTexts.h"
#include "document/DocumentCodec.h"
#include "document/UserError.h"
#include "editor/EditArea.h"
#include "editor/LineRewrite.h"
#include "swap/SwapCommand.h"
#include "swap/SwapRule.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTextCursor>

#include <new>
#include <utility>

using zelvar::Encoding;

int TMainForm::MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    return m_messageBoxes.show(text, caption, flags);
}

bool TMainForm::runCommand(const std::function<void()> &command)
{
    // A composition open in the text goes in where it stands before the command reads or moves
    // the text: a toolbar button leaves the focus where it was, and the composition open.
    MainEdit->CommitComposition();
    try {
        command();
        return true;
    } catch (const UserError &error) {
        ShowErrorBox(error.message());
    } catch (const std::bad_alloc &) {
        // A text too large for the memory left: the command stops, the window stays.
        ShowErrorBox(QStringLiteral("メモリが不足しているため、処理を完了できませんでした"));
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

void TMainForm::ShowErrorBox(const QString &message)
{
    MessageBox(errorBoxText(message), AppTitle, mb::Ok | mb::IconError);
}

bool TMainForm::SwapLineSides(int index)
{
    const QByteArray line = MainEdit->Lines()->Strings(index);
    std::string swapped;
    if (!zelvar::swapLineSides(std::string_view(line.constData(), size_t(line.size())), swapped,
                               MainEdit->Codec().encoding()))
        return false;
    // SetStrings reads the bytes before it returns: they need no copy of their own.
    MainEdit->Lines()->SetStrings(index, QByteArray::fromRawData(swapped.data(), qsizetype(swapped.size())));
    return true;
}

bool TMainForm::CheckTargetText(int first, int last)
{
    const bool whole = first == 0 && last == MainEdit->Lines()->Count() - 1;
    // The character '=' is the byte '=', which is no blank: a text holding one passes both
    // checks, and only other texts are encoded to be checked.
    if (whole && MainEdit->Holds(QStringLiteral("=")))
        return true;
    // In UTF-16 and ISO-2022-JP the byte '=' may be part of another character: their text is
    // checked as UTF-8.
    const DocumentCodec &codec = MainEdit->Codec();
    const bool asUtf8 = codec.isUtf16() || !codec.countsByUnit();
    QByteArray text;
    if (whole) {
        text = asUtf8 ? DocumentCodec(Encoding::Utf8).encode(MainEdit->toPlainText()) : MainEdit->Text();
    } else {
        for (int i = first; i <= last; ++i) {
            const QByteArray line = MainEdit->Lines()->Strings(i);
            text += asUtf8 ? DocumentCodec(Encoding::Utf8).encode(codec.decode(std::string_view(line.constData(), size_t(line.size()))))
                           : line;
            text += '\n';
        }
    }
    switch (zelvar::checkTarget(std::string_view(text.constData(), size_t(text.size())))) {
    case zelvar::TargetCheck::Blank:
        MessageBox(QString::fromUtf8(zelvar::swapText::blankMessage), QString::fromUtf8(zelvar::swapText::blankCaption),
                   mb::Ok | mb::IconInformation);
        return false;
    case zelvar::TargetCheck::NoEquals:
        MessageBox(QString::fromUtf8(zelvar::swapText::noEqualsMessage),
                   QString::fromUtf8(zelvar::swapText::noEqualsCaption), mb::Ok | mb::IconWarning);
        return false;
    case zelvar::TargetCheck::Ok:
        break;
    }
    return true;
}

void TMainForm::SwapLines(int first, int last)
{
    if (!CheckTargetText(first, last))
        return;
    long long count = 0;
    {
        WaitCursor wait;
        LineRewrite rewrite(*MainEdit);
        for (int i = first; i <= last; ++i) {
            if (SwapLineSides(i))
                ++count;
        }
    }
    MessageBox(QString::fromStdString(zelvar::swapResultMessage(count)), QString::fromUtf8(zelvar::swapText::doneCaption),
               mb::Ok | mb::IconInformation);
}

void TMainForm::ActionZelvarExecute()
{
    SwapLines(0, MainEdit->Lines()->Count() - 1);
}

void TMainForm::ActionZelvarSelectionExecute()
{
    const QTextCursor cursor = MainEdit->textCursor();
    const int first = MainEdit->LineFromChar(cursor.selectionStart());
    int last = MainEdit->LineFromChar(cursor.selectionEnd());
    // A selection that ends at the start of a line, as whole lines selected do, leaves that line.
    if (last > first && MainEdit->LineIndex(last) == cursor.selectionEnd())
        --last;
    SwapLines(first, last);
}

std::vector<std::pair<Encoding, QAction *>> TMainForm::saveEncodingChoices() const
{
    return {{Encoding::ShiftJis, ActionSaveShiftJis},     {Encoding::Utf8, ActionSaveUtf8},
            {Encoding::Utf8Bom, ActionSaveUtf8Bom},       {Encoding::Utf16LeBom, ActionSaveUtf16LeBom},
            {Encoding::Utf16Le, ActionSaveUtf16Le},       {Encoding::Utf16BeBom, ActionSaveUtf16BeBom},
            {Encoding::Utf16Be, ActionSaveUtf16Be},       {Encoding::EucJp, ActionSaveEucJp},
            {Encoding::Iso2022Jp, ActionSaveIso2022Jp}};
}

void TMainForm::FormShow()
{
    ActionNewExecute();
    StatusPanels[0]->setText(QStringLiteral("ようこそ！ ここにはヘルプや作業報告が表示されます。"));
    MainEdit->SetFocus();
    MainEditSelectionChange();
}

void TMainForm::setVisible(bool visible)
{
    // Before the window is made for the screen, so that it comes up at its remembered size.
    if (visible && !m_settingsRestored) {
        m_settingsRestored = true;
        RestoreSettings();
    }
    QMainWindow::setVisible(visible);
}

void TMainForm::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        runCommand([this] { FormShow(); });
    }
    QMainWindow::showEvent(event);
}

bool TMainForm::event(QEvent *event)
{
    // The long hint of whatever is under the mouse goes to the message panel.
    if (event->type() == QEvent::StatusTip) {
        StatusPanels[0]->setText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    // Coming back to the window, the user sees the file as it is on disk now.
    if (event->type() == QEvent::WindowActivate)
        LookAtDisk();
    return QMainWindow::event(event);
}

void TMainForm::UpdateActions()
{
    const bool focused = m_commandFocus == MainEdit;
    const bool selection = MainEdit->textCursor().hasSelection();
    const bool hasText = !MainEdit->IsEmpty();
    // While a file's text is going in, it cannot be changed, and what needs the whole text waits.
    const bool whole = !MainEdit->Filling();
    EditUndo1->setEnabled(whole && focused && MainEdit->UndoAvailable());
    EditCut1->setEnabled(whole && focused && selection);
    EditCopy1->setEnabled(focused && selection);
    EditDelete1->setEnabled(whole && focused && selection);
    EditPaste1->setEnabled(whole && focused && m_clipboardHasText);
    EditSelectAll1->setEnabled(whole && focused && hasText);
    SearchFind1->setEnabled(focused && hasText);
    SearchFindNext->setEnabled(focused && hasText);
    SearchFindPrevious->setEnabled(focused && hasText);
    SearchGoToLine->setEnabled(focused);
    ActionReplace->setEnabled(whole && focused && hasText);
    for (QAction *action : {ActionSave, ActionSaveAs, ActionReopen, ActionSaveEncoding, ActionLineBreak, ActionCopytoClipboard,
                            ActionZelvar, ActionZelvarSelection})
        action->setEnabled(whole);
    ViewZoomIn->setEnabled(zoom() < EditArea::MaxZoom);
    ViewZoomOut->setEnabled(zoom() > EditArea::MinZoom);
    ViewZoomReset->setEnabled(zoom() != 0);
}

bool TMainForm::lineNumbersShown() const
{
    return MainEdit->lineNumbersShown();
}

void TMainForm::setLineNumbersShown(bool shown)
{
    MainEdit->setLineNumbersShown(shown);
    ViewLineNumbers->setChecked(shown);
}

bool TMainForm::wrapped() const
{
    return MainEdit->wrapped();
}

void TMainForm::setWrapped(bool wrapped)
{
    MainEdit->setWrapped(wrapped);
    ViewWrap->setChecked(wrapped);
}

int TMainForm::zoom() const
{
    return MainEdit->Zoom();
}

void TMainForm::setZoom(int zoom)
{
    MainEdit->setZoom(zoom);
}

void TMainForm::followFocus(QWidget *now)
{
    if (!qobject_cast<QMenuBar *>(now) && !qobject_cast<QMenu *>(now))
        m_commandFocus = now;
    UpdateActions();
}

void TMainForm::readClipboardState()
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    m_clipboardHasText = data && data->hasText();
    UpdateActions();
}

void TMainForm::ActionCopytoClipboardExecute()
{
    MainEdit->SelectAll();
    MainEdit->CopyToClipboard();
    StatusPanels[0]->setText(QStringLiteral("クリップボードに %1バイト コピーしました。").arg(MainEdit->TextLength()));
}

void TMainForm::ActionHelpExecute()
{
    const QString folder = ProgramFolder + u'/';
    const QString chm = folder + QStringLiteral("Zelvar.chm");
    const QString txt = folder + QStringLiteral("Zelvar.txt");
    if (QFileInfo(chm).isFile())
        OpenDocument(chm);
    else if (QFileInfo(txt).isFile())
        OpenDocument(txt);
    else
        MessageBox(QStringLiteral("ヘルプファイルが見つかりません。プログラムと同じフォルダに存在するかどうか確認して下さい。\n\n")
                       + chm,
                   QStringLiteral("ヘルプ実行失敗"), mb::Ok | mb::IconWarning);
}

void TMainForm::ActionVerInfoExecute()
{
    MessageBox(VersionTitle
                   + QStringLiteral("\n\n"
                                    "イコール記号の左辺と右辺を入れ替えるテキストエディタ\n"
                                    "Copyright (C) 2026 Quillon Zelvar 開発チーム"),
               QStringLiteral("バージョン情報"), mb::Ok | mb::IconInformation);
}
