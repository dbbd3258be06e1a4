#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// A regular expression matched as Qt's QRegularExpression matches it — the same PCRE2 library,
// UTF-16, compiled with the same options and by its JIT where that is there — but without what
// QRegularExpression does at every match: a match object, match data and a match context
// allocated and freed again. Replacing a hit on every line of a million matched a million times
// more than it replaced, and those allocations were most of the matching's time.
class RegexMatcher {
public:
    // `pattern`, which QRegularExpression takes as valid, with Unicode properties and case
    // ignored unless `matchCase`.
    RegexMatcher(const QString &pattern, bool matchCase);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher &) = delete;
    RegexMatcher &operator=(const RegexMatcher &) = delete;

    // Finds the first match in `subject`, which must be valid UTF-16, that starts at or after
    // `offset`; false where there is none.
    bool match(QStringView subject, qsizetype offset);
    // After a match: where group `group` (0 the whole match) starts and ends, -1 for both where
    // it took no part.
    qsizetype start(int group) const { return group < m_groups ? qsizetype(m_offsets[2 * group]) : -1; }
    qsizetype end(int group) const { return group < m_groups ? qsizetype(m_offsets[2 * group + 1]) : -1; }

private:
    struct Pcre;
    std::unique_ptr<Pcre> m_pcre;
    // The match data's pairs of offsets, PCRE2's "unset" read as -1, and how many of them the
    // last match set.
    const size_t *m_offsets = nullptr;
    int m_groups = 0;
};
