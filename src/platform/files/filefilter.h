#pragma once
// The file dialogs take their filter in the pipe-separated form of the program's texts:
// "Text File (*.TXT)|*.TXT|All Files (*.*)|*.*|" (description, patterns, description, ...).

#include <QString>
#include <QStringList>

// Qt's name filters, one "Description (pattern pattern)" per pair. Patterns separated by ';'
// become blank-separated; a description that ends with its patterns in parentheses gets
// them in Qt's form there. A pair without patterns is dropped; "*.*" becomes "*", every
// file, with or without a dot.
QStringList qtNameFilters(const QString &pipeFilter);

// The filter of the program's text files (schedule, phone book, categories).
QString textFileFilter();
