// The YAML reader and writer: any bytes read to a value or fail in the reader's words; a value
// it reads is written, and what is written reads back to the same value.

#include <string>

#include "common/error.h"
#include "common/json.h"
#include "common/yaml.h"
#include "common/yaml_reader.h"
#include "fuzz_target.h"

using namespace karvo;

KARVO_FUZZ_TARGET(yaml)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    json::Json value;
    try {
        value = parseYaml(text);
    } catch (const KarvoError&) {
        return 0;
    }
    const std::string written = yaml().encode(value);
    json::Json back;
    try {
        back = parseYaml(written);
    } catch (const KarvoError&) {
        fuzz::fuzzExpect(false, "YAML written reads back");
    }
    fuzz::fuzzExpect(json::dump(back) == json::dump(value), "YAML written reads back as the value written");
    return 0;
}
