#include "ical/vcard.h"

#include "base/cp932.h"
#include "ical/contentline.h"

#include <QStringList>

namespace vcard {

namespace {

constexpr char NameProp[] = "X-VELDA-NAME";
constexpr char NumberProp[] = "X-VELDA-TEL";

QByteArray utf8(QByteArrayView cp932Bytes)
{
    return cp932::toUnicode(cp932Bytes).toUtf8();
}

// A number is no TEXT value in vCard 3.0 (nothing in it is escaped); only a line end cannot
// stand in a line.
QByteArray numberValue(const QByteArray &number)
{
    QByteArray v = number;
    v.replace("\r\n", "\\n").replace('\r', "\\n").replace('\n', "\\n");
    return v;
}

} // namespace

QByteArray exportPhoneBook(const QList<PhoneEntry> &entries)
{
    QByteArray out;
    for (const PhoneEntry &e : entries) {
        const QByteArray name = ics::escapeText(utf8(e.name));
        ics::appendLine(out, "BEGIN:VCARD");
        ics::appendLine(out, "VERSION:3.0");
        // The name is not split into family and given names: the book does not know where.
        ics::appendLine(out, "N:" + name + ";;;;");
        ics::appendLine(out, "FN:" + name);
        ics::appendLine(out, "TEL;TYPE=VOICE:" + numberValue(utf8(e.number)));
        ics::appendLine(out, QByteArray(NameProp) + ':' + e.name.toBase64());
        ics::appendLine(out, QByteArray(NumberProp) + ':' + e.number.toBase64());
        ics::appendLine(out, "END:VCARD");
    }
    return out;
}

namespace {

struct Card
{
    const ics::Component &c;
    bool v21;

    // The text of a property: vCard 2.1 says its charset and encoding; 3.0 and 4.0 are UTF-8
    // with backslash escapes.
    std::optional<QString> text(const ics::ContentLine &p, QByteArrayView value,
                                QString *error) const
    {
        if (v21)
            return ics::decodedText(p, value, error);
        return QString::fromUtf8(ics::unescapeText(value));
    }
};

} // namespace

PhoneImport importVCards(const QByteArray &input, const Limits &limits)
{
    PhoneImport result;
    QByteArrayView data(input);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    const QList<ics::Component> top = ics::readComponents(data);
    auto refuse = [&](int line, const QString &text) {
        result.refusals.append({line, text});
    };

    for (const ics::Component &c : top) {
        if (c.name != "VCARD")
            continue;
        ++result.cards;
        const ics::ContentLine *version = c.property("VERSION");
        const Card card{c, version && version->value.trimmed() == "2.1"};
        QString error;

        // The name: FN, or when it is missing or empty the family and given names of N.
        const ics::ContentLine *nameLine = c.property("FN");
        std::optional<QString> name;
        std::optional<QByteArray> nameBytes; // Shift_JIS as written, taken as it is
        if (nameLine) {
            name = card.text(*nameLine, nameLine->value, &error);
            if (!name) {
                refuse(nameLine->line, error);
                continue;
            }
            if (card.v21)
                nameBytes = ics::shiftJisBytes(*nameLine, nameLine->value);
        }
        if ((!name || name->trimmed().isEmpty()) && c.property("N")) {
            nameLine = c.property("N");
            QStringList parts;
            for (const QByteArray &part : ics::splitList(nameLine->value, ';').mid(0, 2)) {
                const std::optional<QString> t = card.text(*nameLine, part, &error);
                if (!t) {
                    refuse(nameLine->line, error);
                    break;
                }
                if (!t->isEmpty())
                    parts.append(*t);
            }
            if (!error.isEmpty())
                continue;
            name = parts.join(QLatin1Char(' '));
            nameBytes.reset();
        }
        if (!name || name->trimmed().isEmpty()) {
            refuse(c.begin, QStringLiteral("card without a name (FN, N)"));
            continue;
        }

        // The exact bytes of an exported entry, while the card still says what they say.
        std::optional<PhoneEntry> exact;
        const ics::ContentLine *exactName = c.property(NameProp);
        const ics::ContentLine *exactNumber = c.property(NumberProp);
        if (exactName && exactNumber)
            exact = PhoneEntry{QByteArray::fromBase64(exactName->value),
                               QByteArray::fromBase64(exactNumber->value)};

        const qsizetype before = result.entries.size();
        bool anyNumber = false;
        for (const ics::ContentLine &tel : c.properties) {
            if (tel.name != "TEL")
                continue;
            std::optional<QString> number = card.text(tel, tel.value, &error);
            if (!number) {
                refuse(tel.line, error);
                continue;
            }
            *number = number->trimmed();
            if (number->startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
                number = number->mid(4); // vCard 4.0 writes the number as a URI
            if (number->isEmpty())
                continue;
            anyNumber = true;
            if (exact && cp932::toUnicode(exact->name) == *name &&
                cp932::toUnicode(exact->number) == *number) {
                result.entries.append(*exact);
                exact.reset();
                continue;
            }
            PhoneEntry entry;
            if (nameBytes && cp932::isValid(*nameBytes)) {
                entry.name = cp932::rtrim(*nameBytes);
            } else if (const std::optional<QByteArray> b = cp932::fromUnicode(*name)) {
                entry.name = cp932::rtrim(*b);
            } else {
                refuse(nameLine->line,
                       QStringLiteral("code page 932 cannot hold \"%1\" in the name")
                           .arg(cp932::firstUnencodable(*name)));
                break;
            }
            if (entry.name.size() > limits.nameBytes) {
                refuse(nameLine->line, QStringLiteral("name \"%1\" longer than %2 bytes")
                                           .arg(*name)
                                           .arg(limits.nameBytes));
                break;
            }
            const std::optional<QByteArray> n = cp932::fromUnicode(*number);
            if (!n) {
                refuse(tel.line, QStringLiteral("code page 932 cannot hold \"%1\" in the number")
                                     .arg(cp932::firstUnencodable(*number)));
                continue;
            }
            entry.number = cp932::rtrim(*n);
            if (entry.number.size() > limits.numberBytes) {
                refuse(tel.line, QStringLiteral("number \"%1\" longer than %2 bytes")
                                     .arg(*number)
                                     .arg(limits.numberBytes));
                continue;
            }
            result.entries.append(entry);
        }
        if (!anyNumber && result.entries.size() == before)
            result.withoutNumber.append(c.begin);
    }
    if (!result.refusals.isEmpty())
        result.entries.clear();
    std::stable_sort(result.refusals.begin(), result.refusals.end(),
                     [](const ics::Report &a, const ics::Report &b) { return a.line < b.line; });
    return result;
}

QString PhoneImport::summary() const
{
    QString s = QStringLiteral("%1 %2 taken as %3 %4")
                    .arg(cards)
                    .arg(cards == 1 ? QStringLiteral("card") : QStringLiteral("cards"))
                    .arg(entries.size())
                    .arg(entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    if (!withoutNumber.isEmpty()) {
        QStringList lines;
        for (int l : withoutNumber)
            lines.append(QString::number(l));
        s += QStringLiteral("; %1 without a number left out (line %2)")
                 .arg(withoutNumber.size())
                 .arg(lines.join(QStringLiteral(", ")));
    }
    return s;
}

} // namespace vcard
