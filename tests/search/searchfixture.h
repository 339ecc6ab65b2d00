#pragma once
// One small schedule for the search tests: two years of entries, items that are prefixes of
// one another's neighbours, a blank item, ASCII text in both cases, and "部長", whose bytes
// hold "白" across its character boundary.

#include "base/cp932.h"
#include "schedule/schedulelist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace searchfixture {

inline QByteArray sj(const QString &s)
{
    return cp932::fromUnicode(s).value();
}

inline QStringList lines()
{
    return {
        QStringLiteral("1996/05/10|会議    |AM10:00 佐藤さんと定例"),
        QStringLiteral("1996/11/05|出張    |大阪"),
        QStringLiteral("1997/01/15|来客    |PM2:00 鈴木様"),
        QStringLiteral("1997/03/12|会議    |PM3:00 予算"),
        QStringLiteral("1997/05/20|会議    |AM9:00 佐藤部長"),
        QStringLiteral("1997/07/01|        |メモ"),
        QStringLiteral("1997/08/01|来客    |白井様"),
        QStringLiteral("1998/02/03|会議    |Budget review"),
    };
}

inline void fill(ScheduleList &list)
{
    list.clear();
    for (const QString &l : lines())
        list.insert(sj(l));
}

} // namespace searchfixture
