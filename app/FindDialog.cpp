/*
 * Builds a search box that does not block its parent and holds the search nowhere but in its own
 * controls. The constructor creates the controls and wires them; a click on the find button leaves
 * as findNextRequested, and the receiver then asks the getters for the text, the options and the
 * direction. setSearch fills the controls from outside, and present brings the box up with its
 * text selected.
 */
#include "app/FindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("検索"));
    setModal(false);

    auto *label = new QLabel(QStringLiteral("検索する文字列(&N):"));
    m_findWhat = new QLineEdit;
    m_findWhat->setObjectName(QStringLiteral("findWhat"));
    m_findWhat->setMaxLength(255);
    label->setBuddy(m_findWhat);

    m_wholeWord = new QCheckBox(QStringLiteral("単語単位で探す(&W)"));
    m_wholeWord->setObjectName(QStringLiteral("wholeWord"));
    m_matchCase = new QCheckBox(QStringLiteral("大文字と小文字を区別する(&C)"));
    m_matchCase->setObjectName(QStringLiteral("matchCase"));

    m_up = new QRadioButton(QStringLiteral("上へ(&U)"));
    m_up->setObjectName(QStringLiteral("up"));
    m_down = new QRadioButton(QStringLiteral("下へ(&D)"));
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setChecked(true);
    auto *direction = new QGroupBox(QStringLiteral("方向"));
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    m_findNext = new QPushButton(QStringLiteral("次を検索(&F)"));
    m_findNext->setObjectName(QStringLiteral("findNext"));
    m_findNext->setDefault(true);
    // The field starts empty, so there is nothing to find yet. From here on the textChanged
    // connection below keeps the button in step, also when setSearch fills or empties the field.
    m_findNext->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("キャンセル"));
    cancel->setObjectName(QStringLiteral("cancel"));

    // The field on top, the boxes below it with the direction beside them, the buttons down
    // the right-hand side.
    auto *fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(m_findWhat, 0, 1, 1, 2);
    auto *ticks = new QVBoxLayout;
    ticks->addStretch();
    ticks->addWidget(m_wholeWord);
    ticks->addWidget(m_matchCase);
    fields->addLayout(ticks, 1, 0, 1, 2);
    fields->addWidget(direction, 1, 2);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNext);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findWhat, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_findNext->setEnabled(!text.isEmpty()); });
    connect(m_findNext, &QPushButton::clicked, this, &FindDialog::findNextRequested);
    // Rejecting only hides the box, so the controls keep their state for the next present.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString FindDialog::findWhat() const
{
    return m_findWhat->text();
}

bool FindDialog::wholeWord() const
{
    return m_wholeWord->isChecked();
}

bool FindDialog::matchCase() const
{
    return m_matchCase->isChecked();
}

// Reading one button is enough: the two share a parent, which makes them exclusive, and the
// constructor checks this one.
bool FindDialog::searchDown() const
{
    return m_down->isChecked();
}

// The direction is no part of this: it stays as the radio buttons have it.
void FindDialog::setSearch(const QString &findWhat, bool wholeWord, bool matchCase)
{
    m_findWhat->setText(findWhat);
    m_wholeWord->setChecked(wholeWord);
    m_matchCase->setChecked(matchCase);
}

void FindDialog::present()
{
    show();
    raise();
    activateWindow();
    m_findWhat->setFocus();
    m_findWhat->selectAll();
}
