#include "settings/settings.h"

#include "base/cp932.h"

#include "settings/profilefile.h"
#include "settings/programfolder.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// A text value is read into a buffer of 99 bytes, one of which ends the text.
constexpr qsizetype textBufferSize = 99;

struct TextKey
{
    const char *name;
    QByteArray Settings::*value;
    const char *def;
    // A file name is read whole: cut to the buffer it would name another file, and paths
    // longer than the buffer are ordinary.
    bool fileName = false;
};

// The text keys in the order they are read and written; beforetime stands between
// SmallPosition and alarmfile.
const TextKey textKeysBefore[] = {
    {"VELDATITLE", &Settings::VELDATITLE, ""},
    {"DATAFILE", &Settings::DATAFILE, "velda.txt", true},
    {"TEL-FILE", &Settings::telFile, "vdphon.txt", true},
    {"CATEGORYFILE", &Settings::CATEGORYFILE, "vditem.txt", true},
    {"TELline", &Settings::TELline, "Pulse"},
    {"TELcom", &Settings::TELcom, "COM1"},
    {"STARTNO", &Settings::STARTNO, ""},
    {"SmallPosition", &Settings::SmallPosition, "left"},
};
const TextKey textKeysAfter[] = {
    {"alarmfile", &Settings::alarmfile, "ding.wav", true},
    {"clockset", &Settings::clockset, "ON"},
    {"clockfile", &Settings::clockfile, "ding.wav", true},
    {"basecolor", &Settings::basecolor, "Blue"},
    {"startsmall", &Settings::startsmall, "Note Style"},
};

// A whole number as the program keeps it, in 16 bits; nothing when it does not fit.
std::optional<int> in16Bits(int v)
{
    if (v < -32768 || v > 32767)
        return std::nullopt;
    return v;
}

QByteArray positionText(int v)
{
    const QByteArray digits = QByteArray::number(v);
    return v >= 0 ? " " + digits : digits;
}

} // namespace

std::optional<double> leadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) {
        return k < n && text[k] >= '0' && text[k] <= '9';
    };
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::string number;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool anyDigit = false;
    while (isDigit(i)) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < n && text[i] == '.') {
        number += text[i++];
        while (isDigit(i)) {
            number += text[i++];
            anyDigit = true;
        }
    }
    if (!anyDigit)
        return 0.0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        qsizetype k = i + 1;
        if (k < n && (text[k] == '-' || text[k] == '+'))
            ++k;
        if (isDigit(k)) {
            number += 'e';
            number.append(text.data() + i + 1, size_t(k - i - 1));
            while (isDigit(k))
                number += text[k++];
        }
    }
    // from_chars reads a "." whatever the locale says; it takes no "+".
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        return std::nullopt;
    if (ec != std::errc())
        return 0.0;
    return value;
}

std::optional<int> beforetimeFromText(QByteArrayView text)
{
    const std::optional<double> value = leadingNumber(text);
    if (!value)
        return std::nullopt;
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(*value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0))
        return std::nullopt;
    return int(rounded);
}

quint32 windowColorFor(QByteArrayView basecolor)
{
    if (basecolor == "Green")
        return 0x8000;
    if (basecolor == "Yellow")
        return 0x8080;
    if (basecolor == "Red")
        return 0x80;
    return 0x800000;
}

void LoadSettings(Settings &s, const QString &folder)
{
    s.settingsPath = settingsPathFor(folder);
    const ProfileFile file(s.settingsPath);
    s.settingsUnreadable = file.unreadableReason();
    // This is the read at start-up: a number that fails leaves the value the program starts
    // with, 0 (a window far off the screen or a reminder days ahead would be worse).
    s.Top = in16Bits(file.readInt(settingsSection, "Top", 0)).value_or(0);
    s.Left = in16Bits(file.readInt(settingsSection, "Left", 0)).value_or(0);
    auto readText = [&](const TextKey &k) {
        s.*k.value = k.fileName ? file.value(settingsSection, k.name).value_or(k.def)
                                : file.readString(settingsSection, k.name, k.def, textBufferSize);
    };
    for (const TextKey &k : textKeysBefore)
        readText(k);
    const QByteArray before = file.readString(settingsSection, "beforetime", "5", textBufferSize);
    s.beforetime = beforetimeFromText(before).value_or(0);
    for (const TextKey &k : textKeysAfter)
        readText(k);
    s.smallClockMode = 0;
}

void LoadSettings(Settings &s)
{
    LoadSettings(s, programFolder());
}

bool SaveSettings(const Settings &s, bool windowIsNormal, int top, int left)
{
    // The defaults of this run would take the place of the settings the file still holds.
    if (!s.settingsUnreadable.isEmpty())
        return false;
    ProfileFile file(s.settingsPath);
    if (windowIsNormal) {
        file.writeString(settingsSection, "Top", positionText(top));
        file.writeString(settingsSection, "Left", positionText(left));
    }
    // Every text value is written so that the next start reads what this one held.
    for (const TextKey &k : textKeysBefore)
        file.writeString(settingsSection, k.name, ProfileFile::quotedIfNeeded(s.*k.value));
    file.writeString(settingsSection, "beforetime", QByteArray::number(s.beforetime));
    for (const TextKey &k : textKeysAfter)
        file.writeString(settingsSection, k.name, ProfileFile::quotedIfNeeded(s.*k.value));
    return file.save();
}

void ReadWindowPosition(Settings &s)
{
    const ProfileFile file(s.settingsPath);
    if (const std::optional<int> top = in16Bits(file.readInt(settingsSection, "Top", 0)))
        s.Top = *top;
    if (const std::optional<int> left = in16Bits(file.readInt(settingsSection, "Left", 0)))
        s.Left = *left;
}

QString settingsFilePath(const Settings &s, const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    const QDir base =
        s.settingsPath.isEmpty() ? QDir::current() : QFileInfo(s.settingsPath).absoluteDir();
    return base.absoluteFilePath(cp932::toUnicode(name));
}
