/*
 * Offers a selection as text and as bytes, running the maker anew for each request until keep()
 * stores one result that answers all later ones.
 */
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
    m_kept = m_make();
    // An empty maker tells retrieveData to answer from m_kept, and makes a second keep() return
    // early, so the stored content never changes.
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
    const Content content = m_make ? m_make() : m_kept;
    if (format == plainFormat)
        return content.text;
    return content.bytes;
}
