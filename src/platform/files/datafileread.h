#pragma once
// Reading a data file whole, the counterpart of the atomic save. A missing file and a file
// that exists but cannot be read (no read permission, a read error) are told apart: a missing
// file is an empty start, while an unreadable one must never be written over, since what the
// failed read gave (nothing) would replace what the file holds.
//
// A file's owner reads it with readDataFile(), keeps an UnreadableFileGuard, passes every
// read to noteRead() and asks mayWrite() before each save; when the guard refuses, the save
// is not made and the user is told (unreadableFileText() says why).

#include <QByteArray>
#include <QString>

struct DataFileRead
{
    enum class State
    {
        Read,
        Missing,
        Unreadable,
    };
    State state = State::Missing;
    QByteArray data;
    QString error; // the system's reason, when Unreadable

    bool read() const { return state == State::Read; }
};

DataFileRead readDataFile(const QString &path);

// The file of one owner that could not be read the last time it was read.
class UnreadableFileGuard
{
public:
    void noteRead(const QString &path, const DataFileRead &r) { noteRead(path, r.state); }
    void noteRead(const QString &path, DataFileRead::State state)
    {
        if (state == DataFileRead::State::Unreadable)
            m_path = path;
        else if (path == m_path)
            m_path.clear();
    }
    // False for the file that could not be read, until it is read again successfully.
    bool mayWrite(const QString &path) const { return m_path.isEmpty() || path != m_path; }

private:
    QString m_path;
};

// "The file could not be read, so it is not written over", for the messages of the owners.
QString unreadableFileText();
