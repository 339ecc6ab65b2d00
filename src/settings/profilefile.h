#pragma once
// The initialization-file format: "[section]" lines, then "key=value" lines. Bytes in code
// page 932 throughout; nothing is decoded.
//
// Reading: section and key names compare without regard to ASCII letter case; the first
// matching section and the first matching key in it win; blanks around names and values are
// removed, and a value inside matching double or single quotes comes back without them.
// Writing: an existing key gets its new value in place (its spelling in the file kept); a
// missing key is appended after the last line of its section, a missing section at the end
// of the file. Every other line (other sections, comments, lines without "=") is kept as it
// was. Lines end with CR LF. A missing file reads as empty and is created by the first save.
// A file that starts with a UTF-8 byte order mark (as some editors save it) is read after the
// mark and saved with it.
//
// A ProfileFile loads once, edits in memory and saves once; the free functions below do one
// whole read or one whole read-modify-write per call.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class ProfileFile
{
public:
    ProfileFile() = default;
    // Reads path at once; a missing or unreadable file reads as empty.
    explicit ProfileFile(const QString &path);

    // Re-reads the file; false when it exists but cannot be read (the content is then empty).
    // Only a regular file is read, without waiting on it (readDataFile).
    bool load();
    // Why the file could not be read at the last load; empty when it was read or is missing.
    const QString &unreadableReason() const { return m_unreadableReason; }
    // Writes the whole content through the atomic save; false (old file intact) on failure,
    // and also when the file exists but could not be read, so its content is never lost.
    bool save() const;

    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    // The content as it would be saved; setContent parses raw file bytes.
    QByteArray content() const;
    void setContent(QByteArrayView bytes);
    // True after a write since the last load or save.
    bool isModified() const { return m_modified; }
    // The last load found the file but could not read it; unreadableReason() says why.
    bool isUnreadable() const { return m_unreadable; }

    // The value of key in section, blanks and matching quotes removed; nothing when the
    // section or the key is missing.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;

    // The value or def, at most size - 1 bytes, cut without splitting a double-byte
    // character (size is the caller's buffer including its terminating byte). A value that had
    // to be cut loses the blanks the cut leaves at its end, so it reads back the same once
    // saved.
    QByteArray readString(QByteArrayView section, QByteArrayView key, QByteArrayView def,
                          qsizetype size) const;
    // The decimal number at the start of the value (blanks and a sign allowed, the digits up
    // to the first other character); def when the key is missing or empty, 0 when the value
    // does not start with a number. Values beyond the range of int saturate.
    int readInt(QByteArrayView section, QByteArrayView key, int def) const;

    // Sets key in section in memory. Line breaks in the value would start new lines, so
    // each CR or LF byte of it is written as a blank.
    void writeString(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    // A text value as it is written so that it reads back as itself: in double quotes when it
    // begins or ends with a blank or stands in quotes of its own, else as it is.
    static QByteArray quotedIfNeeded(QByteArrayView value);

private:
    struct Line
    {
        QByteArray text;    // without its line end
        QByteArray section; // for a "[name]" line: the name, blanks removed
        QByteArray key;     // for a "key=value" line: the key, blanks removed
        bool isSection = false;
        bool isKey = false;
    };
    static Line parseLine(QByteArray text);
    // Index of the first "[section]" line, or -1.
    qsizetype findSection(QByteArrayView section) const;
    // Index of the first matching key line after the section line at sectionLine, or -1.
    qsizetype findKey(qsizetype sectionLine, QByteArrayView key) const;

    QString m_path;
    QList<Line> m_lines;
    bool m_modified = false;
    bool m_unreadable = false;
    QString m_unreadableReason;
    bool m_byteOrderMark = false;
};

// One call, one whole read of path.
QByteArray readProfileString(QByteArrayView section, QByteArrayView key, QByteArrayView def,
                             qsizetype size, const QString &path);
int readProfileInt(QByteArrayView section, QByteArrayView key, int def, const QString &path);
// One call, one read and one atomic save of path; false when the save failed.
bool writeProfileString(QByteArrayView section, QByteArrayView key, QByteArrayView value,
                        const QString &path);
