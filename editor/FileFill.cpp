#include "editor/FileFill.h"

#include "document/TextFormat.h"
#include "editor/FillTarget.h"

#include <QElapsedTimer>

#include <algorithm>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// How long one slice may hold the event loop, aimed at: well under what a user feels as a stall.
constexpr qint64 sliceNanoseconds = 25'000'000;
constexpr size_t smallestSlice = 16 * 1024;
constexpr size_t largestSlice = 16 * 1024 * 1024;

} // namespace

FileFill::FileFill(FillTarget &target, QObject *parent, QByteArray file, size_t textStart, const DocumentCodec &codec)
    : QObject(parent), m_target(target), m_file(std::move(file)), m_codec(codec)
{
    // The bytes are this fill's own, so that it may give them back as it goes.
    m_file.detach();
    m_text = std::string_view(m_file.constData(), size_t(m_file.size())).substr(textStart);
    m_released = m_file.constData();
    m_documentBreak = textlines::dominantBreak(m_text, m_codec.units());
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The end, where the area is made editable again and its view set, comes in a turn of the
        // event loop of its own, after the last slice's.
        if (m_done) {
            m_timer.stop();
            announceEnd();
            return;
        }
        fillSlice(m_sliceBytes);
        if (!m_done)
            emit progress(percent());
    });
}

void FileFill::start()
{
    fillSlice(m_text.size() <= wholeBytes ? m_text.size() : firstBytes);
    if (m_done)
        announceEnd();
    else
        m_timer.start();
}

void FileFill::finish()
{
    m_timer.stop();
    while (!m_done)
        fillSlice(largestSlice);
    announceEnd();
}

void FileFill::announceEnd()
{
    if (m_announced)
        return;
    m_announced = true;
    emit finished();
}

int FileFill::percent() const
{
    return m_text.empty() ? 100 : int(m_next * 100 / m_text.size());
}

void FileFill::releaseFilled()
{
    // Only whole pages within the bytes: whatever shares a page with them stays untouched. The
    // pages read as zeros afterwards, and nothing reads them again.
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(m_released) + page - 1) & ~(page - 1);
    const uintptr_t to = uintptr_t(m_text.data() + m_next) & ~(page - 1);
    if (to <= from || to - from < 64 * page)
        return;
    madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
    m_released = reinterpret_cast<const char *>(to);
}

FileFill::Cut FileFill::sliceEnd(std::string_view text, size_t from, size_t bytes, const DocumentCodec &codec)
{
    if (codec.isUtf16())
        return utf16SliceEnd(text, from, bytes, codec.units());
    if (!codec.countsByUnit()) {
        // A line of ISO-2022-JP is read from its start, in ASCII: it is never cut.
        const size_t breakAt = std::min(text.find_first_of("\r\n", std::min(from + bytes, text.size())), text.size());
        if (breakAt == text.size())
            return {text.size(), false};
        return {text[breakAt] == '\n' && breakAt > from && text[breakAt - 1] == '\r' ? breakAt - 1 : breakAt, true};
    }
    return sliceEnd(text, from, bytes);
}

FileFill::Cut FileFill::sliceEnd(std::string_view text, size_t from, size_t bytes)
{
    if (bytes >= text.size() - from)
        return {text.size(), false};
    // The break is looked for no further than one more slice: a line of many megabytes is not
    // read to its end for each of its slices.
    const size_t target = from + bytes;
    const std::string_view near = text.substr(target, bytes + 1);
    const size_t breakNear = std::min(near.find('\n'), near.find('\r'));
    size_t end = target + breakNear;
    if (breakNear == std::string_view::npos) {
        if (target + near.size() == text.size())
            return {text.size(), false};
        end = target;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x40)
            ++end;
        if (end == text.size())
            return {text.size(), false};
        if (text[end] != '\r' && text[end] != '\n')
            return {end, false};
    }
    // Neither byte is ever part of a character: only a CR LF must not be cut in two.
    if (text[end] == '\n' && end > from && text[end - 1] == '\r')
        --end;
    return {end, true};
}

FileFill::Cut FileFill::utf16SliceEnd(std::string_view text, size_t from, size_t bytes, textlines::Units units)
{
    if (bytes >= text.size() - from)
        return {text.size(), false};
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const size_t high = units == textlines::Units::Utf16Le ? 1 : 0;
    const auto unit = [&](size_t at) -> unsigned { return p[at + 1 - high] | unsigned(p[at + high]) << 8; };
    const size_t target = from + (bytes & ~size_t(1));
    const size_t last = std::min(target + bytes, text.size()) & ~size_t(1);
    for (size_t at = target; at < last && at + 1 < text.size(); at += 2) {
        const unsigned u = unit(at);
        if (u != '\r' && u != '\n')
            continue;
        return {u == '\n' && at > from && unit(at - 2) == '\r' ? at - 2 : at, true};
    }
    if (last + 1 >= text.size())
        return {text.size(), false};
    // Inside the line, never between the halves of a character beyond U+FFFF.
    const unsigned u = unit(target);
    return {u >= 0xDC00 && u <= 0xDFFF ? target + 2 : target, false};
}

textlines::LineBreak FileFill::breakAt(size_t at) const
{
    std::string_view rest = m_text.substr(at, 4);
    textlines::LineBreak found = textlines::LineBreak::None;
    textlines::forEachLineAndBreak(
        rest,
        [&found](std::string_view line, textlines::LineBreak lineBreak) {
            if (line.empty() && found == textlines::LineBreak::None)
                found = lineBreak;
        },
        m_codec.units());
    return found;
}

void FileFill::fillSlice(size_t bytes)
{
    QElapsedTimer timer;
    timer.start();
    const size_t start = m_next;
    const auto [end, atBreak] = sliceEnd(m_text, start, bytes, m_codec);
    textformat::DecodedText decoded = textformat::decode(m_text.substr(start, end - start), m_codec);
    // The break before each line where it is not the document's: most texts have none.
    std::vector<char> ownBreaks;
    for (size_t line = 0; line < decoded.breaks.size(); ++line) {
        const textlines::LineBreak before = line == 0 ? m_lastBreak : decoded.breaks[line - 1];
        if (before != textlines::LineBreak::None && before != m_documentBreak) {
            ownBreaks.resize(decoded.breaks.size(), 0);
            ownBreaks[line] = char(before);
        }
    }
    if (!m_started) {
        m_started = true;
        m_target.replaceText(decoded.text, std::move(decoded.lineBytes), ownBreaks);
    } else {
        m_target.appendLines(decoded.text, decoded.lineBytes, ownBreaks, m_insideLine);
    }
    m_insideLine = !atBreak;
    if (end == m_text.size()) {
        m_next = end;
        m_done = true;
        return;
    }
    m_lastBreak = atBreak ? breakAt(end) : textlines::LineBreak::None;
    m_next = end + textlines::breakBytes(m_lastBreak, m_codec.units()).size();
    releaseFilled();

    // The next slice takes as much as this one could in the time aimed at, changing by no more
    // than twice: a slice's time moves with what else the machine does.
    const qint64 took = std::max<qint64>(timer.nsecsElapsed(), 1);
    const double scale = std::clamp(double(sliceNanoseconds) / double(took), 0.5, 2.0);
    m_sliceBytes = std::clamp(size_t(double(end - start) * scale), smallestSlice, largestSlice);
}
