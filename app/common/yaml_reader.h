#pragma once

#include <QByteArray>

#include "common/json_fwd.h"

namespace karvo {

// Reads a YAML document into the JSON value model, keeping map order. Quoted and block
// scalars stay texts; plain scalars resolve as YAML 1.2's core schema does (null, booleans,
// integers, floats), anything else is a text. A syntax error is a ReadError.
json::Json parseYaml(const QByteArray& text);
json::Json parseYaml(const std::string& text);

} // namespace karvo
