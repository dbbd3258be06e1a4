/*
 * Builds the replace box once and turns its button clicks into signals; whoever handles them reads
 * the fields back through request(), searchDown() and selectionOnly(). The buttons that search
 * follow the text to find and are enabled only while it is not empty. Closing only hides the box,
 * so the widgets themselves hold the state between showings.
 */
#include "app/ReplaceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ReplaceDialog::ReplaceDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("置換"));
    setModal(false);

    const auto field = [](const char *name) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromUtf8(name));
        // The limit also holds for text set by the program: setTexts with 300 characters leaves
        // the first 255.
        edit->setMaxLength(255);
        return edit;
    };
    m_findWhat = field("findWhat");
    auto *findLabel = new QLabel(QStringLiteral("検索する文字列(&N):"));
    // The label's mnemonic, Alt+N, moves the focus to its buddy.
    findLabel->setBuddy(m_findWhat);
    m_replaceWith = field("replaceWith");
    auto *replaceLabel = new QLabel(QStringLiteral("置換後の文字列(&P):"));
    replaceLabel->setBuddy(m_replaceWith);

    const auto tick = [](const char *caption, const char *name) {
        auto *box = new QCheckBox(QString::fromUtf8(caption));
        box->setObjectName(QString::fromUtf8(name));
        return box;
    };
    m_wholeWord = tick("単語単位で探す(&W)", "wholeWord");
    m_matchCase = tick("大文字と小文字を区別する(&C)", "matchCase");
    m_regularExpression = tick("正規表現(&E)", "regularExpression");
    m_regularExpression->setToolTip(QStringLiteral("置換後の文字列の \\1 ～ \\9 は括弧で囲んだ部分、\\0 は見つかった文字列全体になります"));
    m_selectionOnly = tick("選択範囲のみ(&S)", "selectionOnly");
    m_selectionOnly->setToolTip(QStringLiteral("すべて置換を選択範囲の中だけで行います"));

    m_up = new QRadioButton(QStringLiteral("上へ(&U)"));
    m_up->setObjectName(QStringLiteral("up"));
    m_down = new QRadioButton(QStringLiteral("下へ(&D)"));
    m_down->setObjectName(QStringLiteral("down"));
    // Radio buttons under one parent exclude each other, so with one checked from the start
    // exactly one stays checked, and searchDown() need only ask m_down.
    m_down->setChecked(true);
    auto *direction = new QGroupBox(QStringLiteral("方向"));
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    const auto button = [](const char *caption, const char *name) {
        auto *push = new QPushButton(QString::fromUtf8(caption));
        push->setObjectName(QString::fromUtf8(name));
        return push;
    };
    QPushButton *findNext = button("次を検索(&F)", "findNext");
    // Enter in a text field presses this button.
    findNext->setDefault(true);
    QPushButton *replace = button("置換(&R)", "replace");
    QPushButton *replaceAll = button("すべて置換(&A)", "replaceAll");
    QPushButton *close = button("閉じる", "close");
    // The field starts empty without textChanged being emitted, so the first state is set by hand.
    for (QPushButton *needsText : {findNext, replace, replaceAll})
        needsText->setEnabled(false);

    // The fields on top, the boxes below them with the direction beside them, the buttons down
    // the right-hand side, as in the find box.
    auto *fields = new QGridLayout;
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_findWhat, 0, 1, 1, 2);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(m_replaceWith, 1, 1, 1, 2);
    auto *ticks = new QVBoxLayout;
    // The stretch pushes the boxes to the bottom of their cell, level with the direction group,
    // which is aligned there too.
    ticks->addStretch();
    for (QCheckBox *box : {m_wholeWord, m_matchCase, m_regularExpression, m_selectionOnly})
        ticks->addWidget(box);
    fields->addLayout(ticks, 2, 0, 1, 2);
    fields->addWidget(direction, 2, 2, Qt::AlignBottom);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *push : {findNext, replace, replaceAll, close})
        buttons->addWidget(push);
    buttons->addStretch();

    // The widgets were made without a parent; adding the nested layouts to the dialog's own layout
    // makes the dialog own them.
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    // The box keeps to the size its contents ask for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The lambda copies the button pointers, as the constructor's locals are gone when it runs. An
    // empty replacement disables nothing: it deletes the hits.
    connect(m_findWhat, &QLineEdit::textChanged, this, [=](const QString &text) {
        for (QPushButton *needsText : {findNext, replace, replaceAll})
            needsText->setEnabled(!text.isEmpty());
    });
    connect(findNext, &QPushButton::clicked, this, &ReplaceDialog::findNextRequested);
    connect(replace, &QPushButton::clicked, this, &ReplaceDialog::replaceRequested);
    connect(replaceAll, &QPushButton::clicked, this, &ReplaceDialog::replaceAllRequested);
    // Escape takes the same way out through reject().
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

ReplaceRequest ReplaceDialog::request() const
{
    // The values go by position, and the last three are all bool: a swapped pair would compile and
    // search wrongly. The order is case, whole word, regular expression.
    return {m_findWhat->text(), m_replaceWith->text(), m_matchCase->isChecked(), m_wholeWord->isChecked(),
            m_regularExpression->isChecked()};
}

void ReplaceDialog::setTexts(const QString &what, const QString &with)
{
    m_findWhat->setText(what);
    m_replaceWith->setText(with);
}

bool ReplaceDialog::searchDown() const
{
    return m_down->isChecked();
}

bool ReplaceDialog::selectionOnly() const
{
    return m_selectionOnly->isChecked();
}

void ReplaceDialog::present()
{
    // show() does nothing to a box already visible; the two calls after it bring that one forward.
    show();
    raise();
    activateWindow();
    // Without this the focus could still be on the button last clicked.
    m_findWhat->setFocus();
    m_findWhat->selectAll();
}
