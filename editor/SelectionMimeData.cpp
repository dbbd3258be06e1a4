#include "editor/SelectionMimeData.h"

#include <utility>

namespace {

const QString plainFormat = QStringLiteral("text/plain");

} // namespace

SelectionMimeData::SelectionMimeData(QString bytesFormat, Maker make)
    : m_bytesFormat(std::move(bytesFormat)), m_make(std::move(make))
{
}

void SelectionMimeData::keep() const
{
    if (!m_make)
        return;
    m_text = m_make(plainFormat);
    m_bytes = m_make(m_bytesFormat);
    m_make = nullptr;
}

void SelectionMimeData::keepIfSelection(const QMimeData *data)
{
    if (const auto *selection = qobject_cast<const SelectionMimeData *>(data))
        selection->keep();
}

QStringList SelectionMimeData::formats() const
{
    return {plainFormat, m_bytesFormat};
}

QVariant SelectionMimeData::retrieveData(const QString &format, QMetaType) const
{
    if (format != plainFormat && format != m_bytesFormat)
        return {};
    if (m_make)
        return m_make(format);
    return format == plainFormat ? m_text : m_bytes;
}
