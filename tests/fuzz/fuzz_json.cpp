// The JSON reader: any bytes read to a value or fail in its words; a value it reads is written
// and read back to the same text.

#include <QByteArray>

#include "common/error.h"
#include "common/json.h"
#include "fuzz_target.h"

using namespace karvo;

KARVO_FUZZ_TARGET(json)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const json::Json value = json::parse(text);
        const QByteArray written = json::dump(value);
        fuzz::fuzzExpect(json::dump(json::parse(written)) == written, "JSON written reads back as written");
    } catch (const KarvoError&) { }
    return 0;
}
