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

void refuse(PhoneImport &result, int line, const QString &text)
{
    result.refusals.append({line, text});
}

// A card's name and the line it stands in; the Shift_JIS bytes of a vCard 2.1 FN as written.
struct CardName
{
    QString text;
    std::optional<QByteArray> bytes;
    const ics::ContentLine *line = nullptr;
};

// The name: FN, or when it is missing or empty the family and given names of N. None (and a
// refusal) when it cannot be read or the card has none.
std::optional<CardName> nameOf(const Card &card, PhoneImport &result)
{
    const ics::Component &c = card.c;
    QString error;
    CardName name;
    std::optional<QString> text;
    name.line = c.property("FN");
    if (name.line) {
        text = card.text(*name.line, name.line->value, &error);
        if (!text) {
            refuse(result, name.line->line, error);
            return std::nullopt;
        }
        if (card.v21)
            name.bytes = ics::shiftJisBytes(*name.line, name.line->value);
    }
    if ((!text || text->trimmed().isEmpty()) && c.property("N")) {
        name.line = c.property("N");
        QStringList parts;
        for (const QByteArray &part : ics::splitList(name.line->value, ';').mid(0, 2)) {
            const std::optional<QString> t = card.text(*name.line, part, &error);
            if (!t) {
                refuse(result, name.line->line, error);
                return std::nullopt;
            }
            if (!t->isEmpty())
                parts.append(*t);
        }
        text = parts.join(QLatin1Char(' '));
        name.bytes.reset();
    }
    if (!text || text->trimmed().isEmpty()) {
        refuse(result, c.begin, QStringLiteral("card without a name (FN, N)"));
        return std::nullopt;
    }
    name.text = *text;
    return name;
}

// The exact bytes of an exported entry.
std::optional<PhoneEntry> exportedEntry(const ics::Component &c)
{
    const ics::ContentLine *exactName = c.property(NameProp);
    const ics::ContentLine *exactNumber = c.property(NumberProp);
    if (!exactName || !exactNumber)
        return std::nullopt;
    return PhoneEntry{QByteArray::fromBase64(exactName->value),
                      QByteArray::fromBase64(exactNumber->value)};
}

// The number of a TEL line as the card writes it; empty for none, nothing (and a refusal) when
// it cannot be read.
std::optional<QString> numberOf(const Card &card, const ics::ContentLine &tel, PhoneImport &result)
{
    QString error;
    std::optional<QString> number = card.text(tel, tel.value, &error);
    if (!number) {
        refuse(result, tel.line, error);
        return std::nullopt;
    }
    *number = number->trimmed();
    if (number->startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        number = number->mid(4); // vCard 4.0 writes the number as a URI
    return number;
}

// The name as the phone book keeps it; nothing (and a refusal) when it cannot hold it.
std::optional<QByteArray> entryName(const CardName &name, const Limits &limits, PhoneImport &result)
{
    QByteArray bytes;
    if (name.bytes && cp932::isValid(*name.bytes)) {
        bytes = cp932::rtrim(*name.bytes);
    } else if (const std::optional<QByteArray> b = cp932::fromUnicode(name.text)) {
        bytes = cp932::rtrim(*b);
    } else {
        refuse(result, name.line->line,
               QStringLiteral("code page 932 cannot hold \"%1\" in the name")
                   .arg(cp932::firstUnencodable(name.text)));
        return std::nullopt;
    }
    if (bytes.size() > limits.nameBytes) {
        refuse(result, name.line->line,
               QStringLiteral("name \"%1\" longer than %2 bytes")
                   .arg(name.text)
                   .arg(limits.nameBytes));
        return std::nullopt;
    }
    return bytes;
}

// The number as the phone book keeps it; nothing (and a refusal) when it cannot hold it.
std::optional<QByteArray> entryNumber(const ics::ContentLine &tel, const QString &number,
                                      const Limits &limits, PhoneImport &result)
{
    const std::optional<QByteArray> n = cp932::fromUnicode(number);
    if (!n) {
        refuse(result, tel.line,
               QStringLiteral("code page 932 cannot hold \"%1\" in the number")
                   .arg(cp932::firstUnencodable(number)));
        return std::nullopt;
    }
    const QByteArray bytes = cp932::rtrim(*n);
    if (bytes.size() > limits.numberBytes) {
        refuse(result, tel.line,
               QStringLiteral("number \"%1\" longer than %2 bytes")
                   .arg(number)
                   .arg(limits.numberBytes));
        return std::nullopt;
    }
    return bytes;
}

// One card: an entry for each of its numbers.
void readCard(const ics::Component &c, const Limits &limits, PhoneImport &result)
{
    const ics::ContentLine *version = c.property("VERSION");
    const Card card{c, version && version->value.trimmed() == "2.1"};
    const std::optional<CardName> name = nameOf(card, result);
    if (!name)
        return;
    // The exact bytes of an exported entry, while the card still says what they say.
    std::optional<PhoneEntry> exact = exportedEntry(c);
    const qsizetype before = result.entries.size();
    bool anyNumber = false;
    for (const ics::ContentLine &tel : c.properties) {
        if (tel.name != "TEL")
            continue;
        const std::optional<QString> number = numberOf(card, tel, result);
        if (!number || number->isEmpty())
            continue;
        anyNumber = true;
        if (exact && cp932::toUnicode(exact->name) == name->text &&
            cp932::toUnicode(exact->number) == *number) {
            result.entries.append(*exact);
            exact.reset();
            continue;
        }
        // A name the book cannot hold stops the card.
        const std::optional<QByteArray> entry = entryName(*name, limits, result);
        if (!entry)
            break;
        if (const std::optional<QByteArray> n = entryNumber(tel, *number, limits, result))
            result.entries.append(PhoneEntry{*entry, *n});
    }
    if (!anyNumber && result.entries.size() == before)
        result.withoutNumber.append(c.begin);
}

} // namespace

PhoneImport importVCards(const QByteArray &input, const Limits &limits)
{
    PhoneImport result;
    QByteArrayView data(input);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    for (const ics::Component &c : ics::readComponents(data)) {
        if (c.name != "VCARD")
            continue;
        ++result.cards;
        readCard(c, limits, result);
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
