#pragma once

// Large replies of the core read with a streaming reader, straight from their bytes. A busy
// core holds thousands of connections and the connections page asks every second: the reply
// line is megabytes, so it is never turned into UTF-16 text or a generic JSON tree. The
// envelope is read first (its data text is unescaped once), then the report inside it is
// walked once, building each record as it goes; texts that repeat across connections (proxy
// names, rules, processes) are read once and shared by every record that carries them.
//
// Both readers refuse every text the general reader (json::parse) refuses, the values they have
// no use for included: those are read to their end too, not skipped. Beyond that they refuse
// values nested more than 1,024 deep, which the general reader takes.

#include <string>

#include <QByteArray>
#include <QList>

#include "models/core_data.h"

namespace karvo {

struct ActionResult;

// The bytes a streaming reader needs after the text it reads (it may look that far ahead);
// a buffer made with this much spare capacity is read without a copy.
qsizetype jsonReadPadding();

// Reads the JSON text of an object whose "connections" member is a list of connections, as the
// core answers "getConnections". A missing or null member is no connections. Throws a ReadError
// when the text is not JSON, is not such an object, or a connection does not read (a required
// key missing or null, a value of the wrong type, an unknown DNS mode), as the connection's
// own reader does. The text is best given with room for the reader after it; while large
// blocks are held (common/allocator.h) its room is kept for the next reply's text.
QList<TrackerInfo> readConnections(std::string text);
// Gives back a list `readConnections` made, once it is no longer shown: its entries are let go
// on a pool thread, and while large blocks are held its room takes the next report's records.
void recycleConnections(QList<TrackerInfo> connections);

// Reads one line from the core as `decodeActionResult` does. A reply whose data is a text
// (the JSON text of a report) has its envelope read here, and the text unescaped into the
// data with room for a streaming reader after it; any other line goes the general way. The
// line may be given room for the reader after it.
ActionResult readReplyLine(QByteArray& line);

} // namespace karvo
