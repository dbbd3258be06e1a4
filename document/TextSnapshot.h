#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QString>

#include <vector>

// A document's text as it stood at one moment, in the form its document holds it: taking it
// copies the raw text and the blocks' break marks and nothing more, so that it is quick on the
// window's thread; making the file's bytes from it (the slow part) may run on any thread.
struct TextSnapshot {
    QString rawText; // blocks split by U+2029
    DocumentCodec codec;
    textlines::LineBreak documentBreak = textlines::LineBreak::CrLf;
    std::vector<char> joined; // see textformat::BlockBreaks
    std::vector<char> own;

    // What a save writes: the text, each line with its break, after the mark of the encoding.
    QByteArray fileContent() const;
};
