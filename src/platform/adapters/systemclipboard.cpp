/*
 * Reads and writes plain text through Qt's application clipboard, fetched anew on each call.
 */
#include "platform/adapters/systemclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
