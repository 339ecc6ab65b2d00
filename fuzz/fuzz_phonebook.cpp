// The phone book from any bytes: every line read is a whole list line without a line break,
// and the book, written as the program writes it (the lines kept aside after the entries),
// reads back line for line, with the same lines kept aside.

#include "phone/phonebookfile.h"

#include <cstdint>
#include <cstdlib>

namespace {
QByteArrayList keptBytes(const PhoneBookRead &read)
{
    QByteArrayList out;
    for (const records::KeptLine &k : read.kept)
        out.append(k.bytes);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PhoneBookRead first =
        readPhoneBookData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QByteArray &line : first.lines) {
        if (line.size() != 36 || line.at(19) != '|' || line.contains('\r') || line.contains('\n'))
            std::abort();
    }
    const QByteArray image = phoneBookData(first.lines, first.kept);
    const PhoneBookRead again = readPhoneBookData(image);
    if (again.lines != first.lines || keptBytes(again) != keptBytes(first))
        std::abort();
    if (phoneBookData(again.lines, again.kept) != image)
        std::abort();
    return 0;
}
