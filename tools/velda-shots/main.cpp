// velda-shots OUTDIR [--scale N]: renders every window, and the main window with each side
// panel open, to PNG files at a fixed date (Thursday 2024/05/02, AM10:00) with a small
// sample schedule, offscreen.

#include "app/program.h"
#include "base/cp932.h"
#include "categories/categorypanel.h"
#include "categories/categorytable.h"
#include "clock/smallclockwindow.h"
#include "editing/inputpanel.h"
#include "fakes/fakecalculatorlauncher.h"
#include "fakes/fakeclock.h"
#include "fakes/fakenotifier.h"
#include "fakes/fakeprompter.h"
#include "fakes/fakeserialport.h"
#include "fakes/fakesoundplayer.h"
#include "fakes/faketimers.h"
#include "fakes/fakewaiter.h"
#include "forms/fonts.h"
#include "forms/formlabel.h"
#include "forms/formshape.h"
#include "forms/inpcategform.h"
#include "forms/inptelform.h"
#include "forms/option3d.h"
#include "forms/setform.h"
#include "forms/smallform.h"
#include "forms/startform.h"
#include "forms/twips.h"
#include "forms/weekform.h"
#include "mainwin/calendarpanel.h"
#include "mainwin/clockline.h"
#include "mainwin/lastyearpanel.h"
#include "mainwin/weekview.h"
#include "phone/phonepanel.h"
#include "platform/adapters/systemclipboard.h"
#include "search/searchpanel.h"
#include "settings/settings.h"
#include "settingsdlg/settingsdialog.h"
#include "state/mainstate.h"
#include "state/panelslots.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QColor navy = forms::vbColor(0x800000);

// Day-list lines as the week view shows them: the item blank-filled to 8 bytes, "|", the text.
struct Sample
{
    QDate date;
    const char *line;
};
const Sample samples[] = {
    {QDate(2024, 4, 29), "祝日    |昭和の日"},
    {QDate(2024, 4, 30), "仕事    |AM9:30 週間ミーティング"},
    {QDate(2024, 4, 30), "仕事    |PM3:00 見積書提出"},
    {QDate(2024, 5, 1), "私用    |PM7:00 歯医者"},
    {QDate(2024, 5, 2), "仕事    |AM10:30 営業会議"},
    {QDate(2024, 5, 2), "電話    |PM1:00 山田様へ連絡"},
    {QDate(2024, 5, 2), "私用    |PM6:30 ジム"},
    {QDate(2024, 5, 3), "祝日    |憲法記念日"},
    {QDate(2024, 5, 4), "旅行    |AM8:00 箱根へ出発"},
    {QDate(2024, 5, 5), "祝日    |こどもの日"},
    {QDate(2024, 5, 7), "仕事    |AM9:00 月次報告"},
    {QDate(2024, 5, 9), "会議    |PM2:00 企画会議"},
    {QDate(2024, 5, 10), "私用    |PM8:00 友人と食事"},
    {QDate(2023, 4, 30), "私用    |PM1:00 花見"},
    {QDate(2023, 5, 3), "旅行    |AM7:00 京都旅行"},
};

// The sample phone book file, in the order it was typed in (the panel shows it by name).
const char *const phoneBook[] = {
    "\"鈴木 花子\",\"045-987-6543\"\r\n",
    "\"山田 太郎\",\"03-1234-5678\"\r\n",
    "\"VELDAサポート\",\"0120-000-111\"\r\n",
    "\"やまと運輸\",\"0120-01-9625\"\r\n",
};

// Text typed into a box as the keyboard gives it, key by key: the box and the panel behind it
// react as they do to a user's typing.
void typeInto(QWidget *box, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &release);
    }
}

QString ymd(QDate d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

QList<QByteArray> sjisList(const QStringList &texts)
{
    QList<QByteArray> out;
    for (const QString &t : texts)
        out.append(cp932::fromUnicode(t).value_or(QByteArray()));
    return out;
}

// The services of the pictures: the clock stands at Thursday 2024/05/02 AM10:00, nothing
// sounds, and the prompter answers every question with its default at once.
struct Stand
{
    Settings settings;
    FakePrompter prompter;
    FakeClock clock{{Date::fromYmd(2024, 5, 2), 10, 0, 0}};
    SystemClipboard clipboard;
    FakeSoundPlayer sound;
    FakeCalculatorLauncher calculator;
    FakeSerialPort serialPort;
    FakeWaiter wait;
    FakeNotifier notifier;
    FakeTimers timers;
    Services services{prompter,   clock, clipboard, sound, calculator,
                      serialPort, wait,  notifier,  timers};

    Stand()
    {
        // The sample phone book, read by the phone panel as it opens.
        QFile book(files.filePath("vdphon.txt"));
        if (book.open(QIODevice::WriteOnly)) {
            for (const char *entry : phoneBook)
                book.write(cp932::fromUnicode(QString::fromUtf8(entry)).value_or(QByteArray()));
        }
        settings.telFile = cp932::fromUnicode(book.fileName()).value_or(QByteArray());
        settings.TELline = "Tone";
        settings.TELcom = "COM1";
        settings.STARTNO = "0";
        for (const Sample &s : samples)
            list.insert(cp932::fromUnicode(ymd(s.date) + "|" + QString::fromUtf8(s.line))
                            .value_or(QByteArray()));
    }
    ScheduleList list;
    QTemporaryDir files;
};

// The main window's form with its shared state, the views that fill it and the panels built
// so far, loaded as the program loads it: calculator, item boxes, the current week,
// then the first clock tick.
struct Week : Stand
{
    CategoryTable categories;
    MainState state{settings, services};
    WeekForm w;
    WeekView week{w, state};
    LastYearPanel last{w, state};
    CalendarPanel calendar{w, state};
    ClockLine clockLine{w, state};
    InputPanel input{w, state};
    SearchPanel searchPanel{w, state};
    CategoryPanel categoryPanel{w, state, categories};
    PhonePanel phone{w, state};

    Week()
    {
        state.List2 = list;
        categories.setMainItems(sjisList({"仕事", "私用", "会議", "電話", "旅行"}));
        categories.setSubItems(sjisList({"来客", "外出", "出張"}));
        state.FillCategoryBoxes();
        state.resetDateCalculator();
        state.Label6 = clock.today().toText();
        clockLine.tick();
    }
};

void fillWeek(Week &week)
{
    WeekForm &w = week.w;
    w.setWindowTitle(QStringLiteral("VELDA  [velda.txt]"));
    w.setBackColor(navy);
}

bool save(QWidget &w, const QString &path, qreal scale)
{
    w.ensurePolished();
    // Rendering needs the widget tree laid out as when it is shown; offscreen nothing appears.
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.show();
    // List views lay their items out on a later turn of the event loop.
    QCoreApplication::processEvents();
    for (auto *list : w.findChildren<QAbstractItemView *>())
        list->doItemsLayout();
    QPixmap pix(w.size() * scale);
    pix.setDevicePixelRatio(scale);
    pix.fill(Qt::transparent);
    w.render(&pix);
    if (!pix.save(path)) {
        std::fprintf(stderr, "velda-shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The settings file of the dialog's picture, as a user's velda.ini might read.
const char sampleSettings[] = "[VELDA]\r\n"
                              "Top= 0\r\n"
                              "Left= 0\r\n"
                              "VELDATITLE=VELDA\r\n"
                              "DATAFILE=velda.txt\r\n"
                              "TEL-FILE=vdphon.txt\r\n"
                              "CATEGORYFILE=vditem.txt\r\n"
                              "SmallPosition=right\r\n"
                              "beforetime=5\r\n"
                              "alarmfile=ding.wav\r\n"
                              "clockset=ON\r\n"
                              "clockfile=chime.wav\r\n"
                              "basecolor=Blue\r\n"
                              "startsmall=Note Style\r\n";

// The settings dialog loaded by its own behaviour from the sample settings file. The picture
// names the per-user data folder as the program folder, not the temporary one read here.
bool shootSettings(const QString &path, qreal scale)
{
    QTemporaryDir dir;
    QFile ini(dir.filePath("velda.ini"));
    if (!dir.isValid() || !ini.open(QIODevice::WriteOnly) || ini.write(sampleSettings) < 0) {
        std::fprintf(stderr, "velda-shots: cannot write a sample velda.ini\n");
        return false;
    }
    ini.close();
    Stand stand;
    LoadSettings(stand.settings, dir.path());
    stand.settings.windowColor = windowColorFor(stand.settings.basecolor);
    MainState state{stand.settings, stand.services};
    SetForm w;
    SettingsDialog dialog(w, state, QDir::homePath() + "/.local/share/velda");
    dialog.load();
    return save(w, path, scale);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    forms::installLook();

    QStringList args = app.arguments().mid(1);
    qreal scale = 1;
    if (const qsizetype i = args.indexOf("--scale"); i >= 0 && i + 1 < args.size()) {
        scale = args.at(i + 1).toDouble();
        args.remove(i, 2);
    }
    if (args.size() != 1 || scale <= 0) {
        std::fprintf(stderr, "usage: velda-shots OUTDIR [--scale N]\n");
        return 2;
    }
    const QDir out(args.first());
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "velda-shots: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    bool ok = true;
    {
        Stand stand;
        stand.settings.VELDATITLE = "VELDA";
        StartForm w;
        fillStartWindow(w, stand.settings);
        ok &= save(w, out.filePath("START.png"), scale);
    }
    {
        Week week;
        fillWeek(week);
        ok &= save(week.w, out.filePath("WEEK.png"), scale);
    }
    ok &= shootSettings(out.filePath("SETFORM.png"), scale);
    {
        // Opened as at start-up with today's entries: expanded.
        Stand stand;
        SmallClockWindow small(stand.settings, stand.services);
        small.open(stand.list.textsOf(stand.clock.today()), true);
        ok &= save(*small.form(), out.filePath("SMALL.png"), scale);
    }
    {
        // The change of the first main item, picked in the open category panel.
        Week week;
        fillWeek(week);
        week.state.prepareCategoryPanel();
        auto *items = week.w.need<QListWidget>("catList1");
        emit items->itemClicked(items->item(0));
        week.w.need<QPushButton>("catCommand1")->click();
        InpCategForm *dialog = week.categoryPanel.dialog();
        if (!dialog) {
            std::fprintf(stderr, "velda-shots: the category dialog did not open\n");
            return 1;
        }
        ok &= save(*dialog, out.filePath("INPCATEG.png"), scale);
    }
    {
        // The change of the entry the search for 山田 selected.
        Week week;
        fillWeek(week);
        week.state.preparePhonePanel();
        typeInto(week.w.need<QLineEdit>("teleText1"), QStringLiteral("山田"));
        week.w.need<QPushButton>("teleCommand3")->click();
        InpTelForm *dialog = week.phone.dialog();
        if (!dialog) {
            std::fprintf(stderr, "velda-shots: the phone dialog did not open\n");
            return 1;
        }
        ok &= save(*dialog, out.filePath("INPTEL.png"), scale);
    }
    for (const QString &panel : WeekForm::sidePanels()) {
        Week week;
        fillWeek(week);
        WeekForm &w = week.w;
        // The last-year panel is filled for Label30 as it opens.
        if (panel == "lastPicture1")
            week.state.BuildLastYearView();
        if (panel == "inpPicture1") {
            // A click on today's heading: a new entry on Thursday.
            emit w.need<FormLabel>(forms::indexed("Label1", 4))->clicked();
        } else {
            if (panel == "catPicture1")
                week.state.prepareCategoryPanel();
            if (panel == "telePicture1") {
                // Opened from its command, then the beginning of a name typed into the search.
                week.state.preparePhonePanel();
                typeInto(w.need<QLineEdit>("teleText1"), QStringLiteral("山田"));
            }
            if (panel == "serPicture1")
                week.state.prepareSearchPanel();
            panelslot::openRight(w, panel);
            if (panel == "serPicture1") {
                // A real search: the item 仕事 picked in the item box.
                auto *items = w.need<QComboBox>("serCombo1");
                items->setCurrentIndex(items->findText(QStringLiteral("仕事")));
                emit items->activated(items->currentIndex());
            }
        }
        ok &= save(w, out.filePath("WEEK-" + panel + ".png"), scale);
    }
    return ok ? 0 : 1;
}
