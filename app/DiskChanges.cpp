// How the window deals with the open file changing on disk (DiskWatch): the look that
// follows a watch event, the window's activation or a fill's end, the reload of an unmodified
// text, the notice for a modified one, and the question before a save writes over another
// program's change.

#include "app/MainUnit.h"

#include "document/UserError.h"
#include "editor/EditArea.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolBar>

#include <algorithm>
#include <new>

bool TMainForm::OverwritesOtherChange(const QString &path) const
{
    // Only the open file is asked about: Save As onto another file replaces it, as it always did.
    // What is no file any more (a folder in its place) the save refuses by itself.
    const FileStamp &seen = m_disk.seen();
    const FileStamp now = FileStamp::ofPath(path);
    const bool openFile = (!m_disk.path().isEmpty() && QFileInfo(path).absoluteFilePath() == m_disk.path())
                          || (now.exists && seen.exists && now.device == seen.device && now.inode == seen.inode);
    return openFile && now.regular && diskChange(seen, now) == DiskChange::Changed;
}

int TMainForm::ConfirmDiskOverwrite(const QString &path)
{
    if (!OverwritesOtherChange(path))
        return mb::IdYes;
    const ClosingState::Question question(m_closing);
    return MessageBox(QStringLiteral("ファイル %1 は、読み込んだ後でほかのプログラムによって変更されています。\n\n"
                                     "上書き保存すると、ほかのプログラムによる変更は失われます。\n\n"
                                     "「はい」: 上書き保存します。\n"
                                     "「いいえ」: 別の名前で保存します。\n"
                                     "「キャンセル」: 保存しません。")
                          .arg(path),
                      QStringLiteral("ほかのプログラムによる変更"), mb::YesNoCancel | mb::IconWarning | mb::DefaultButton2);
}

void TMainForm::FollowFile()
{
    m_disk.follow(FileName, MainEdit->DiskStamp());
    HideDiskNotice();
}

void TMainForm::LookAtDisk()
{
    // Never under a question or a dialog, which may be about this very text, nor while a file's
    // text goes in: the window's activation after the question, or the fill's end, looks again.
    m_diskLookWaits = MainEdit->Filling();
    if (FileName.isEmpty() || m_closing.asking() || QApplication::activeModalWidget() || MainEdit->Filling())
        return;
    const std::optional<DiskChange> change = m_disk.untold();
    if (!change)
        return;
    if (*change == DiskChange::Gone) {
        // The text is no longer on disk: closing asks, and Save writes it at its place again.
        MainEdit->SetModified(true);
        TellDiskChange(QStringLiteral("%1 は削除されたか、別の場所へ移動されました。保存すると元の場所にもう一度書き込みます。"),
                       false);
        return;
    }
    if (MainEdit->Modified()) {
        TellDiskChange(QStringLiteral("%1 はほかのプログラムによって変更されました。保存するときに上書きするかどうか尋ねます。"),
                       true);
        return;
    }
    ReloadFromDisk();
}

void TMainForm::ReloadFromDisk()
{
    const int line = MainEdit->LineFromChar(MainEdit->SelStart());
    const int column = MainEdit->SelStart() - MainEdit->LineIndex(line);
    const int scroll = MainEdit->verticalScrollBar()->value();
    try {
        OpenFile(FileName, m_openEncoding);
    } catch (const UserError &error) {
        // The text stays as it was, and the file stays unlike it: a save asks first.
        TellDiskChange(QStringLiteral("%1 はほかのプログラムによって変更されましたが、読み直せませんでした。表示中の内容はそのままです。"),
                       true, errorBoxText(error.message()));
        return;
    } catch (const std::bad_alloc &) {
        TellDiskChange(QStringLiteral("%1 はほかのプログラムによって変更されましたが、メモリが不足しているため読み直せませんでした。表示中の内容はそのままです。"),
                       true);
        return;
    }
    // The caret stays on its line, and the view where it was; a line still to come in a large
    // file takes it when it is in.
    const auto place = [this, line, column, scroll] {
        const int count = MainEdit->Lines()->Count();
        const int kept = std::clamp(line, 0, std::max(0, count - 1));
        const int start = MainEdit->LineIndex(kept);
        const int end = kept + 1 < count ? MainEdit->LineIndex(kept + 1) - 1 : MainEdit->TextEnd();
        QTextCursor caret = MainEdit->textCursor();
        caret.setPosition(std::clamp(start + column, start, std::max(start, end)));
        MainEdit->verticalScrollBar()->setValue(scroll);
        MainEdit->setTextCursor(caret);
    };
    if (MainEdit->Filling() && line >= MainEdit->Lines()->Count()) {
        // The caret goes there once its line is in, unless another file or state of it was read
        // meanwhile: the caret is that open's then.
        const FileStamp read = m_disk.seen();
        auto *waiting = new QObject(this);
        const auto placeOnceIn = [this, place, read, line, waiting](bool allIn) {
            if (m_disk.seen() == read && !allIn && line >= MainEdit->Lines()->Count())
                return;
            if (m_disk.seen() == read)
                place();
            disconnect(MainEdit, nullptr, waiting, nullptr);
            waiting->deleteLater();
        };
        connect(MainEdit, &EditArea::FillProgress, waiting, [placeOnceIn] { placeOnceIn(false); });
        connect(MainEdit, &EditArea::FillFinished, waiting, [placeOnceIn] { placeOnceIn(true); });
    } else {
        place();
    }
    ReportOpened(FileName + QStringLiteral(" がほかのプログラムによって変更されたため、読み直しました。"));
}

void TMainForm::ActionReloadFromDiskExecute()
{
    if (FileName.isEmpty())
        return;
    if (MainEdit->Modified()
        && MessageBox(QStringLiteral("ファイル %1 を読み直すと、この文書で編集した内容は失われます。読み直しますか？").arg(FileName),
                      QStringLiteral("読み直し"), mb::YesNo | mb::IconWarning | mb::DefaultButton2)
               != mb::IdYes)
        return;
    OpenFile(FileName, m_openEncoding);
    DropOwnRecoveryCopy();
    ReportOpened(FileName + QStringLiteral(" を読み直しました。"));
}

void TMainForm::TellDiskChange(const QString &message, bool canReload, const QString &reason)
{
    // The bar names the file; the panel and the bar's tooltip give its whole path and the reason.
    const QString whole = message.arg(FileName) + (reason.isEmpty() ? QString() : u'　' + reason);
    StatusPanels[0]->setText(whole);
    DiskNoticeText->setText(message.arg(QFileInfo(FileName).fileName()));
    DiskNoticeText->setToolTip(whole);
    ActionReloadFromDisk->setVisible(canReload);
    DiskNoticeBar->show();
}

void TMainForm::HideDiskNotice()
{
    DiskNoticeBar->hide();
}
