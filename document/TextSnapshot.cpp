/*
 * Builds the bytes of a save from the snapshot's own members, without consulting the document.
 */
#include "document/TextSnapshot.h"

#include "document/TextFormat.h"

QByteArray TextSnapshot::fileContent() const
{
    const std::string_view mark = codec.mark();
    return QByteArray(mark.data(), qsizetype(mark.size()))
        + textformat::encode(rawText, codec, {documentBreak, &joined, &own, 0});
}
