#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The find box: it stays open beside the main window, which it never blocks, and asks the
// window to search with findNextRequested; the box itself knows nothing of the text. What was
// typed, ticked and chosen stays between showings.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget *parent = nullptr);

    QString findWhat() const;
    bool wholeWord() const;
    bool matchCase() const;
    bool searchDown() const;
    // The search remembered from an earlier run.
    void setSearch(const QString &findWhat, bool wholeWord, bool matchCase);

    // Shows the box, or brings it to the front when it is already shown, ready to type over
    // the text to find.
    void present();

signals:
    void findNextRequested();

private:
    QLineEdit *m_findWhat;
    QCheckBox *m_wholeWord;
    QCheckBox *m_matchCase;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_findNext;
};
