#pragma once

#include <QList>

#include "database/database_types.h"
#include "models/common.h"

namespace karvo {

// Reads and writes the "scripts" table.
class ScriptsDao
{
public:
    // Every script, in no particular order.
    Query<Script> all() const;
    // Upserts every script and deletes the stored ones not among them.
    void setAllWithBatch(Batch& batch, const QList<Script>& scripts) const;
};

} // namespace karvo
