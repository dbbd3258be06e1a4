#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// What the editor remembers between runs, in one settings file of QSettings' INI format. A file
// that cannot be read (missing, unreadable, not a regular file, not settings at all) gives the
// defaults for what it lacks; nothing here throws or asks.
struct Settings {
    // The window's size when not maximized; invalid for the designed size.
    QSize windowSize;
    bool maximized = false;
    // Full paths, newest first, each once, at most recentLimit.
    QStringList recentFiles;
    // The find box: its text and ticks.
    QString findText;
    bool findWholeWord = false;
    bool findMatchCase = false;
    // The view: line numbers, wrap, and the zoom in steps from the original size (0).
    bool lineNumbers = false;
    bool wrap = false;
    int zoom = 0;
    // The replace box's texts: what it finds and what takes its place.
    QString replaceWhat;
    QString replaceWith;

    static constexpr int recentLimit = 10;

    // Reads `file`; none when it is missing or cannot be read (or the name is empty).
    static std::optional<Settings> read(const QString &file);
    // The same, with the defaults for a file that cannot be read.
    static Settings load(const QString &file);
    // Writes every field to `file`, making its folder when missing; false when it could not be
    // written (or `file` is empty, or something other than a settings file stands there).
    bool save(const QString &file) const;
};

// $XDG_CONFIG_HOME/zelvar/zelvar.conf, or ~/.config/zelvar/zelvar.conf when that variable is
// unset or not absolute; empty when there is no home folder either.
QString defaultSettingsFile();

// Puts `path` first in `list`, taking out an earlier mention of it and what goes past
// Settings::recentLimit.
void addRecentFile(QStringList &list, const QString &path);
