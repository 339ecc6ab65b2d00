// The phone book from any bytes: every line read is a whole list line, and the book, written
// as the program writes it, reads back line for line and is complete.

#include "phone/phonebookfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const PhoneBookRead first =
        readPhoneBookData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const QByteArray &line : first.lines) {
        if (line.size() != 36 || line.at(19) != '|')
            std::abort();
    }
    const QByteArray image = phoneBookData(first.lines);
    const PhoneBookRead again = readPhoneBookData(image);
    if (again.lines != first.lines || (!first.lines.isEmpty() && !again.complete))
        std::abort();
    if (phoneBookData(again.lines) != image)
        std::abort();
    return 0;
}
