// The field reader over any bytes: it ends, and every field it reads, written back by the
// field writer, reads back as the same text.

#include "base/fields.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FieldReader reader(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    FieldReader::Field f;
    int line = 1;
    while (reader.next(f)) {
        if (f.line < line)
            std::abort(); // lines only go forward
        line = f.line;
        QByteArray out;
        fields::appendRecord(out, {f.text});
        FieldReader again(out);
        FieldReader::Field g;
        if (!again.next(g) || g.text != f.text || !g.quoted || !g.closed || again.next(g))
            std::abort();
    }
    return 0;
}
