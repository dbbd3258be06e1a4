#pragma once

#include "document/ReplacePattern.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The replace box, in the find box's manner: it stays open beside the main window, which it
// never blocks, and asks the window to find, to replace the hit and find the next, or to replace
// every hit; the box itself knows nothing of the text. What was typed, ticked and chosen stays
// between showings.
class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(QWidget *parent = nullptr);

    // What is to be found and what takes its place, as typed and ticked.
    ReplaceRequest request() const;
    bool searchDown() const;
    // すべて置換 replaces in the selection only.
    bool selectionOnly() const;

    // The texts as an earlier run left them.
    void setTexts(const QString &what, const QString &with);

    // Shows the box, or brings it to the front when it is already shown, ready to type over
    // the text to find.
    void present();

signals:
    void findNextRequested();
    void replaceRequested();
    void replaceAllRequested();

private:
    QLineEdit *m_findWhat;
    QLineEdit *m_replaceWith;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QCheckBox *m_regularExpression;
    QCheckBox *m_selectionOnly;
    QRadioButton *m_up;
    QRadioButton *m_down;
};
