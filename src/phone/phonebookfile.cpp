/*
 * Turns the bytes of the phone-book file into sorted list lines plus the lines that form no
 * record, and turns both back into bytes for the save. Reading and writing each have a pure byte
 * stage and a thin stage that touches the file.
 */
#include "phone/phonebookfile.h"

#include "base/cp932.h"
#include "base/fields.h"
#include "phone/phoneline.h"
#include "platform/files/atomicsave.h"

#include <QFile>
#include <algorithm>

PhoneBookRead readPhoneBookData(const QByteArray &data)
{
    PhoneBookRead out;
    records::read(data, 2, out.kept, [&](const FieldReader::FieldView *f) {
        // Fields over 19 or 16 bytes are cut here to fit the fixed list line.
        out.lines.append(MakePhoneLine(f[0].text, f[1].text));
    });
    // The list shows the book in its order whatever order the file was written in.
    std::stable_sort(out.lines.begin(), out.lines.end(), phoneline::lessInBook);
    // A name without its number at the end.
    out.complete = out.kept.isEmpty() || out.kept.last().damage != records::Damage::Incomplete;
    return out;
}

PhoneBookRead readPhoneBook(const QString &path)
{
    const DataFileRead file = readDataFile(path);
    // A failed read keeps the default result, whose `complete` is false, and passes on only the
    // file state.
    PhoneBookRead out = file.read() ? readPhoneBookData(file.data) : PhoneBookRead{};
    out.file = file.state;
    return out;
}

QByteArray phoneBookData(const QList<QByteArray> &lines, const QList<records::KeptLine> &kept)
{
    QByteArray out;
    records::writeBack(out, lines.size(), kept, 2, [&](QByteArray &o, qsizetype i) {
        fields::appendRecord(o, {phoneline::name(lines[i]), phoneline::number(lines[i])});
    });
    return out;
}

bool writePhoneBook(const QString &path, const QList<QByteArray> &lines,
                    const QList<records::KeptLine> &kept, QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    return atomicSave(path, phoneBookData(lines, kept), error);
}
