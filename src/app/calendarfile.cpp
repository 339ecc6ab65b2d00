/*
 * Takes one calendar file from path to schedule in a chain of early exits: read it, turn it into
 * entries, drop those already in List2, ask, and add the rest. Each exit after the guard check and
 * before the question tells the user why through the prompter, while a closed guard or an answer
 * other than Yes ends silently. The schedule is touched only by the last call, so every earlier
 * return leaves it as it was.
 */
#include "app/calendarfile.h"

#include "ical/icalendar.h"
#include "mainwin/mainwindow.h"
#include "platform/files/datafileread.h"
#include "state/mainstate.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
const QString title = QStringLiteral("VELDA 予定の取り込み");
}

void offerCalendarFile(const QString &path, MainState &state, MainWindow &window)
{
    // Not under the input or the category panel, which hold places in the lists.
    if (!state.guardsAllow())
        return;
    Prompter &prompter = state.services.prompter;
    const QString shown = QDir::toNativeSeparators(path);
    const DataFileRead file = readDataFile(path);
    // A missing file gets its own wording; file.error is shown for the other failures.
    if (!file.read()) {
        prompter.refuse(title, QStringLiteral("ファイルを読み込めませんでした。\n%1\n%2")
                                   .arg(shown, file.state == DataFileRead::State::Missing
                                                   ? QStringLiteral("ファイルがありません。")
                                                   : file.error));
        return;
    }
    const Date today = state.services.clock.today();
    // The range moves with the clock: on 2024/05/02 it runs from 2023/05/02 to 2025/05/02.
    const ics::ImportResult r =
        ics::importCalendar(file.data, ics::Range{today.addYears(-1), today.addYears(1)});
    // One refused event stops the whole import, even when other events gave entries, so the user
    // never gets part of a file.
    if (!r.refusals.isEmpty()) {
        QStringList lines;
        // At most five refusals are spelled out to keep the message short: with 7, five lines are
        // followed by one that counts the other 2.
        for (qsizetype i = 0; i < r.refusals.size() && i < 5; ++i)
            lines.append(
                QStringLiteral("%1 行目: %2").arg(r.refusals[i].line).arg(r.refusals[i].text));
        if (r.refusals.size() > 5)
            lines.append(QStringLiteral("ほか %1 件").arg(r.refusals.size() - 5));
        prompter.refuse(title, QStringLiteral("次の予定はスケジュールに取り込めないため、何も追加し"
                                              "ませんでした。\n%1\n\n%2")
                                   .arg(shown, lines.join(QLatin1Char('\n'))));
        return;
    }
    if (r.entries.isEmpty()) {
        prompter.refuse(title, QStringLiteral("取り込める予定がありません。\n%1").arg(shown));
        return;
    }
    int present = 0;
    const QList<QByteArray> add = ics::entriesToAdd(state.List2, r.entries, &present);
    // r.entries is not empty here, so nothing to add means the schedule already has them all, and
    // present is their number.
    if (add.isEmpty()) {
        prompter.refuse(title,
                        QStringLiteral("%1 の予定 %2 件は、すべて現在のスケジュールにあります。")
                            .arg(QFileInfo(path).fileName())
                            .arg(present));
        return;
    }
    QString text = QStringLiteral("%1 の予定 %2 件を現在のスケジュールに追加しますか？")
                       .arg(QFileInfo(path).fileName())
                       .arg(add.size());
    if (present > 0)
        text += QStringLiteral("\n(ほかの %1 件はすでにあります)").arg(present);
    if (prompter.message({title, text, Prompter::Buttons::YesNo, Prompter::Icon::Question,
                          Prompter::Answer::Yes}) != Prompter::Answer::Yes)
        return;
    window.addEntries(add);
}
