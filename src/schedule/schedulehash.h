#pragma once
// The hash a schedule file's bytes are known by, to tell later whether the file changed: the
// same bytes give the same value on any machine (0 for none).

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>

// A large file is hashed in parts at once.
size_t scheduleContentHash(QByteArrayView bytes);
