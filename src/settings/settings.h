#pragma once
// The settings values, shared by every window for the whole run, and their file velda.ini
// (section "VELDA" in the program's folder). The file is read once at start and written
// back, every key, each time the main window unloads.
//
// Text values are code page 932 byte strings, as stored in the file.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

struct Settings
{
    // Stored in the file, in the order they are read. The initial values are the defaults
    // of a missing file.
    int Top = 0;  // twips
    int Left = 0; // twips
    QByteArray VELDATITLE;
    QByteArray DATAFILE = "velda.txt";
    QByteArray telFile = "vdphon.txt"; // key TEL-FILE
    QByteArray CATEGORYFILE = "vditem.txt";
    QByteArray TELline = "Pulse";
    QByteArray TELcom = "COM1";
    QByteArray STARTNO;
    QByteArray SmallPosition = "left";
    int beforetime = 5; // minutes; stored as text
    QByteArray alarmfile = "ding.wav";
    QByteArray clockset = "ON";
    QByteArray clockfile = "ding.wav";
    QByteArray basecolor = "Blue";
    QByteArray startsmall = "Note Style";

    // Not stored.
    QString settingsPath;
    // Why velda.ini is there but could not be read (empty when it was read or is missing): the
    // run goes on with the defaults and never writes the file, which still holds the settings.
    QString settingsUnreadable;
    int smallClockMode = 0;         // 1 while the main window unloads for the small clock
    quint32 windowColor = 0x800000; // &H00BBGGRR
};

// The section of every key.
inline constexpr char settingsSection[] = "VELDA";

// Computes settingsPath for folder and reads all sixteen keys into s: a missing key gives
// its default; the five file names (DATAFILE, TEL-FILE, CATEGORYFILE, alarmfile, clockfile)
// are read whole, any other text value longer than 98 bytes is cut to 98 bytes (never inside
// a double-byte character). A number that does not fit in 16 bits (Top, Left, beforetime)
// fails its step, which leaves the value as the program starts with it: 0. Sets
// smallClockMode to 0, and settingsUnreadable when the file exists but cannot be read.
void LoadSettings(Settings &s, const QString &folder);
// The same in the program's folder (see programfolder.h).
void LoadSettings(Settings &s);

// Writes every key to settingsPath in one save: Top and Left (the main window's position in
// twips, with a leading blank when not negative) only when the window is in its normal state,
// then the fourteen text keys in their fixed order. Other lines of the file stay as they
// were. False when the file could not be written; also, writing nothing, when it could not be
// read at start (settingsUnreadable).
bool SaveSettings(const Settings &s, bool windowIsNormal, int top, int left);

// A file name of the settings as a path. A relative name lies in the program's folder, the
// folder of settingsPath, whatever folder a file dialog has made current since; without a
// settingsPath, in the current folder. Empty for an empty name.
QString settingsFilePath(const Settings &s, const QByteArray &name);

// Reads Top and Left only, default 0, from settingsPath; one that does not fit in 16 bits
// stays as it was.
void ReadWindowPosition(Settings &s);

// The number at the start of a text (blanks and a sign allowed, a fraction and an exponent
// too); 0 when the text does not start with a number, nothing when it is beyond a double.
std::optional<double> leadingNumber(QByteArrayView text);

// beforetime from its stored text: the number at the start of the text (blanks and a sign
// allowed, a fraction and an exponent too) rounded to the nearest whole number, halves to the
// even neighbour; 0 when the text does not start with a number; nothing when the result does
// not fit in 16 bits.
std::optional<int> beforetimeFromText(QByteArrayView text);

// The window background for a colour scheme name: "Blue" &H800000, "Green" &H8000, "Yellow"
// &H8080, "Red" &H80; navy (&H800000) for any other value, also an empty one.
quint32 windowColorFor(QByteArrayView basecolor);

// The parts of an &H00BBGGRR colour value.
constexpr int colorRed(quint32 bgr)
{
    return int(bgr & 0xFF);
}
constexpr int colorGreen(quint32 bgr)
{
    return int((bgr >> 8) & 0xFF);
}
constexpr int colorBlue(quint32 bgr)
{
    return int((bgr >> 16) & 0xFF);
}
