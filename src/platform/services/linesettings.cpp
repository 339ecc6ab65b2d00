/*
 * Turns text such as "com2: 9600,E,7,1" into line settings. One pattern checks the form, then the
 * numbers are checked singly and together; the first failure gives nothing.
 */
#include "platform/services/serialport.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>

std::optional<LineSettings> SerialPort::parseLineSettings(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(
            R"(^\s*(COM[1-9])\s*:?\s*(\d+)\s*,\s*([neoms])\s*,\s*(\d)\s*,\s*(1|1\.5|2)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    LineSettings s;
    s.port = m.captured(1).toUpper();
    // Digits too many for an int give 0 here, which is not among the rates, so they are refused
    // too.
    s.baudRate = m.captured(2).toInt();
    static const int rates[] = {110,  300,   600,   1200,  2400,  4800,
                                9600, 14400, 19200, 38400, 57600, 115200};
    if (std::find(std::begin(rates), std::end(rates), s.baudRate) == std::end(rates))
        return std::nullopt;
    s.parity = m.captured(3).toLower().at(0).toLatin1();
    s.dataBits = m.captured(4).toInt();
    if (s.dataBits < 5 || s.dataBits > 8)
        return std::nullopt;
    const QString stop = m.captured(5);
    // "COM1:110,n,5,1.5" passes with stopBits 15; with 8 data bits the next check refuses it.
    s.stopBits = stop == QLatin1String("1.5") ? 15 : stop.toInt();
    // 1.5 stop bits go only with 5 data bits, and 2 stop bits not with 5.
    if (s.stopBits == 15 && s.dataBits != 5)
        return std::nullopt;
    if (s.stopBits == 2 && s.dataBits == 5)
        return std::nullopt;
    return s;
}
