#include "settings/settings.h"

#include "settings/profilefile.h"
#include "settings/programfolder.h"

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
};

// The text keys in the order they are read and written; beforetime stands between
// SmallPosition and alarmfile.
const TextKey textKeysBefore[] = {
    {"VELDATITLE", &Settings::VELDATITLE, ""},
    {"DATAFILE", &Settings::DATAFILE, "velda.txt"},
    {"TEL-FILE", &Settings::telFile, "vdphon.txt"},
    {"CATEGORYFILE", &Settings::CATEGORYFILE, "vditem.txt"},
    {"TELline", &Settings::TELline, "Pulse"},
    {"TELcom", &Settings::TELcom, "COM1"},
    {"STARTNO", &Settings::STARTNO, ""},
    {"SmallPosition", &Settings::SmallPosition, "left"},
};
const TextKey textKeysAfter[] = {
    {"alarmfile", &Settings::alarmfile, "ding.wav"},
    {"clockset", &Settings::clockset, "ON"},
    {"clockfile", &Settings::clockfile, "ding.wav"},
    {"basecolor", &Settings::basecolor, "Blue"},
    {"startsmall", &Settings::startsmall, "Note Style"},
};

QByteArray positionText(int v)
{
    const QByteArray digits = QByteArray::number(v);
    return v >= 0 ? " " + digits : digits;
}

} // namespace

std::optional<int> beforetimeFromText(QByteArrayView text)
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
        return 0;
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
        return 0;
    // The default rounding mode rounds halves to the even neighbour.
    const double rounded = std::nearbyint(value);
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
    s.Top = file.readInt(settingsSection, "Top", 0);
    s.Left = file.readInt(settingsSection, "Left", 0);
    for (const TextKey &k : textKeysBefore)
        s.*k.value = file.readString(settingsSection, k.name, k.def, textBufferSize);
    const QByteArray before = file.readString(settingsSection, "beforetime", "5", textBufferSize);
    if (const std::optional<int> minutes = beforetimeFromText(before))
        s.beforetime = *minutes;
    for (const TextKey &k : textKeysAfter)
        s.*k.value = file.readString(settingsSection, k.name, k.def, textBufferSize);
    s.smallClockMode = 0;
}

void LoadSettings(Settings &s)
{
    LoadSettings(s, programFolder());
}

bool SaveSettings(const Settings &s, bool windowIsNormal, int top, int left)
{
    ProfileFile file(s.settingsPath);
    if (windowIsNormal) {
        file.writeString(settingsSection, "Top", positionText(top));
        file.writeString(settingsSection, "Left", positionText(left));
    }
    for (const TextKey &k : textKeysBefore)
        file.writeString(settingsSection, k.name, s.*k.value);
    file.writeString(settingsSection, "beforetime", QByteArray::number(s.beforetime));
    for (const TextKey &k : textKeysAfter)
        file.writeString(settingsSection, k.name, s.*k.value);
    return file.save();
}

void ReadWindowPosition(Settings &s)
{
    const ProfileFile file(s.settingsPath);
    s.Top = file.readInt(settingsSection, "Top", 0);
    s.Left = file.readInt(settingsSection, "Left", 0);
}
