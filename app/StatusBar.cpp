// The status bar's presenter: the caret's line and column, the totals, the encoding and the line
// break as the panels show them.

#include "app/MainUnit.h"

#include "app/WindowTexts.h"
#include "document/DocumentCodec.h"
#include "editor/EditArea.h"

#include <QLabel>

#include <utility>

using zelvar::Encoding;

void TMainForm::UpdateStatusBar()
{
    const int position = MainEdit->SelStart();
    const int line = MainEdit->LineFromChar(position);
    const DocumentCodec &codec = MainEdit->Codec();
    StatusPanels[1]->setText(QStringLiteral("%1行 %2桁").arg(line + 1).arg(MainEdit->ColumnOf(position) + 1));
    StatusPanels[2]->setText(QStringLiteral("全 %1行 %2文字").arg(MainEdit->Lines()->Count()).arg(MainEdit->TextLength()));
    StatusPanels[3]->setText(QString());
    StatusPanelEncoding->setText(codec.name());
    for (const auto &[encoding, choice] : saveEncodingChoices())
        choice->setChecked(encoding == codec.encoding());
    // A document whose lines mix breaks shows the word for it; its own break is the one new
    // lines take.
    const bool mixed = MainEdit->MixedBreaks();
    StatusPanelBreak->setText(mixed ? QStringLiteral("混在") : breakName(MainEdit->DocumentBreak()));
    StatusPanelBreak->setToolTip(mixed ? QStringLiteral("行によって改行コードが異なります（新しい行は %1）")
                                             .arg(breakName(MainEdit->DocumentBreak()))
                                       : QString());
    const std::pair<textlines::LineBreak, QAction *> breaks[] = {
        {textlines::LineBreak::CrLf, ActionBreakCrLf}, {textlines::LineBreak::Lf, ActionBreakLf}, {textlines::LineBreak::Cr, ActionBreakCr}};
    for (const auto &[lineBreak, choice] : breaks)
        choice->setChecked(!mixed && lineBreak == MainEdit->DocumentBreak());
}

void TMainForm::MainEditSelectionChange()
{
    UpdateStatusBar();
    UpdateActions();
}
