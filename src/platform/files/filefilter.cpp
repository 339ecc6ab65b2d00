#include "platform/files/filefilter.h"

QStringList qtNameFilters(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList written;
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = p.trimmed();
            if (t.isEmpty())
                continue;
            written.append(t);
            // "*.*" meant every file; in Qt it would miss names without a dot.
            patterns.append(t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        if (patterns.isEmpty())
            continue;
        // Qt reads the patterns from the last parentheses of the text, so a description that
        // shows its patterns gets them in Qt's form in their place.
        for (const QChar sep : {QLatin1Char(';'), QLatin1Char(' ')}) {
            const QString shown = QLatin1Char('(') + written.join(sep) + QLatin1Char(')');
            if (description.endsWith(shown)) {
                description.chop(shown.size());
                description = description.trimmed();
                break;
            }
        }
        const QString suffix =
            QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        filters.append(description.isEmpty() ? suffix : description + QLatin1Char(' ') + suffix);
    }
    return filters;
}

QString textFileFilter()
{
    return QStringLiteral("Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|");
}
