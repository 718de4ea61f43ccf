#pragma once

// What every service record header needs: the JSON type by forward declaration only, so
// pages that show records do not compile the JSON library.

#include <cstddef>
#include <optional>

#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

namespace karvo::json {
using Json = nlohmann::ordered_json;
} // namespace karvo::json

// Declares the reader, writer, text form and hash of a record (defined by
// KARVO_SERVICE_RECORD in its source).
#define KARVO_RECORD_MEMBERS(Type)                                                                                     \
    static Type fromJson(const karvo::json::Json& json);                                                               \
    karvo::json::Json toJson() const;                                                                                  \
    QString toString() const;                                                                                          \
    bool operator==(const Type&) const = default;
