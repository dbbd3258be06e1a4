#pragma once

#include "bytes/Lines.h"
#include "document/DocumentCodec.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <string_view>

class FillTarget;

// A file's text going into the editing area in slices while the event loop runs, so that a large
// file shows its first screen at once and the window answers while the rest comes. The first
// slice replaces the area's text; each later one is added at the end, sized so that it holds the
// event loop about 25 ms. A text small enough to go in at once in well under 0.1 s is the first
// slice whole, and is there when start() returns.
//
// The fill keeps the file's bytes and decodes each slice as it goes in: no decoded copy of the
// whole text stands beside the document, and the bytes already in go back to the system as the
// document grows, so that the file and the document are not held whole at once.
class FileFill : public QObject {
    Q_OBJECT
public:
    // The text is the file's bytes from `textStart` (after the mark of its encoding); it goes
    // into `target`.
    FileFill(FillTarget &target, QObject *parent, QByteArray file, size_t textStart, const DocumentCodec &codec);

    // Fills the first slice; the rest follows from the event loop.
    void start();
    // Fills the rest now.
    void finish();
    // How much of the text is in, 0 to 100.
    int percent() const;
    // The break most of the text's lines end with: the document's break.
    textlines::LineBreak documentBreak() const { return m_documentBreak; }

    // Texts up to this many bytes go in as one slice.
    static constexpr size_t wholeBytes = 512 * 1024;

    // Where a slice of `text` from `from` of about `bytes` bytes ends, and whether a line break
    // starts there: at the first break at or after `from + bytes` (never between the CR and the LF
    // of one), or at the end. A line that goes on for more than another `bytes` past that point
    // is cut inside, before the first byte below 0x40 there: in Shift-JIS and UTF-8 alike such a
    // byte is a character of its own, never part of another.
    struct Cut {
        size_t end;
        bool atBreak;
        bool operator==(const Cut &) const = default;
    };
    static Cut sliceEnd(std::string_view text, size_t from, size_t bytes);
    // The same in the codec's encoding: in UTF-16 the breaks are two-byte units and a line is cut
    // between characters; a line of ISO-2022-JP, whose escapes hold from the line's start, is
    // never cut.
    static Cut sliceEnd(std::string_view text, size_t from, size_t bytes, const DocumentCodec &codec);

signals:
    // A slice went in; not sent for the last one.
    void progress(int percent);
    // The whole text is in.
    void finished();

private:
    void announceEnd();
    static Cut utf16SliceEnd(std::string_view text, size_t from, size_t bytes, textlines::Units units);
    // The break that starts at `at` in the text.
    textlines::LineBreak breakAt(size_t at) const;
    // Fills the next slice; the first one replaces the area's text.
    void fillSlice(size_t bytes);
    // Gives the pages of the file's bytes that every slice so far has passed back to the system.
    void releaseFilled();

    FillTarget &m_target;
    QByteArray m_file;
    std::string_view m_text;
    // The file's bytes up to here are given back.
    const char *m_released = nullptr;
    DocumentCodec m_codec;
    // Where the next slice starts in m_text: after the line break that ended the last slice, or
    // where it cut a long line. A slice that ends at a break is always followed by one, even an
    // empty last line.
    size_t m_next = 0;
    bool m_started = false;
    // The last slice ended inside a line: the next one continues it.
    bool m_insideLine = false;
    textlines::LineBreak m_documentBreak = textlines::LineBreak::CrLf;
    // The break the last slice ended at.
    textlines::LineBreak m_lastBreak = textlines::LineBreak::None;
    bool m_done = false;
    bool m_announced = false;
    size_t m_sliceBytes = firstBytes;
    static constexpr size_t firstBytes = 64 * 1024;
    QTimer m_timer;
};
