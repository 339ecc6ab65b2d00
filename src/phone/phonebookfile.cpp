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
    FieldReader reader(data);
    FieldReader::Field name, number;
    bool paired = true;
    while (paired && reader.next(name)) {
        paired = reader.next(number); // false: a name without its number
        if (paired)
            out.lines.append(MakePhoneLine(name.text, number.text));
    }
    // The list shows the book in its order whatever order the file was written in.
    std::stable_sort(out.lines.begin(), out.lines.end(), phoneline::lessInBook);
    out.complete = paired;
    return out;
}

PhoneBookRead readPhoneBook(const QString &path)
{
    const DataFileRead file = readDataFile(path);
    PhoneBookRead out = file.read() ? readPhoneBookData(file.data) : PhoneBookRead{};
    out.file = file.state;
    return out;
}

QByteArray phoneBookData(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &line : lines)
        fields::appendRecord(out, {phoneline::name(line), phoneline::number(line)});
    return out;
}

bool writePhoneBook(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    return atomicSave(path, phoneBookData(lines), error);
}
