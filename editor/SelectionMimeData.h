#pragma once

#include <QMimeData>

#include <functional>

// Selected text handed to the clipboard, to a drag or to the desktop's primary selection, made
// only when it is asked for. The primary selection is set again at every caret move that selects:
// making the text of a selection of a million lines each time froze the window for a second and
// doubled the memory. Until keep(), the text is the one the selection holds when asked.
class SelectionMimeData : public QMimeData {
    Q_OBJECT
public:
    // The content in both formats: "text/plain" and `bytesFormat`.
    struct Content {
        QString text;
        QByteArray bytes;
    };
    // Makes the content; empty when there is none.
    using Maker = std::function<Content()>;

    SelectionMimeData(QString bytesFormat, Maker make);

    // Makes the content now and holds it from then on: the clipboard's text and a drag's must
    // stay what was copied or dragged, whatever happens to the selection after.
    void keep() const;
    // Keeps `data` if it is selected text of this kind.
    static void keepIfSelection(const QMimeData *data);

    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override;

private:
    QString m_bytesFormat;
    mutable Maker m_make;
    mutable Content m_kept;
};
