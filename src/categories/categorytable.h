#pragma once
// The category table: 40 text slots, 0-19 the main items (the item field of an entry), 20-39
// the sub items (words added to an entry's text and searched for). An empty slot is free.
// The application owns one table for the whole run; the main window and the settings dialog
// share it. Texts are code page 932 bytes; texts read from the file are taken unchanged.

#include "base/records.h"
#include "platform/files/datafileread.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>

class CategoryTable
{
public:
    static constexpr int SlotCount = 40;
    static constexpr int HalfCount = 20; // slots of each half
    static constexpr int SubStart = 20;

    const QByteArray &at(int slot) const { return m_slots.at(slot); }
    void set(int slot, const QByteArray &text) { m_slots.at(slot) = text; }
    void clear();

    // The non-empty main items (slots 0-19) and sub items (20-39), in slot order.
    QList<QByteArray> mainItems() const { return used(0); }
    QList<QByteArray> subItems() const { return used(SubStart); }
    // Slots 0 to n-1 of a half become the lines in order, the rest of the half empty. Lines
    // beyond 20 are dropped.
    void setMainItems(const QList<QByteArray> &lines) { setHalf(0, lines); }
    void setSubItems(const QList<QByteArray> &lines) { setHalf(SubStart, lines); }

    // Reads the file: every field in turn fills the next slot, up to 40, by the rule of the
    // data files (base/records.h): a line of whole fields gives them all, a damaged line none;
    // it is kept as its bytes, as is every line after the table is full. A file that cannot be
    // opened or read leaves all slots empty; nothing is reported. An empty path gives an
    // empty table.
    void load(const QString &path);
    // The file image: 40 lines, one double-quoted slot text per line, CR LF; then the lines
    // kept at the load, unchanged.
    QByteArray fileImage() const;
    // The lines of the file read last that gave no slot.
    const QList<records::KeptLine> &keptLines() const { return m_kept; }
    // Writes the file image through the atomic save; false (old file intact) on failure. A
    // file that exists but could not be read at the last load is not written over.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    QList<QByteArray> used(int first) const;
    void setHalf(int first, const QList<QByteArray> &lines);

    std::array<QByteArray, SlotCount> m_slots;
    QList<records::KeptLine> m_kept;
    UnreadableFileGuard m_unreadable;
};

// A typed item as it is stored: its first 8 bytes (7 when the 8th byte would start a
// double-byte character), then without trailing blanks.
QByteArray CutCategoryText(QByteArrayView text);
