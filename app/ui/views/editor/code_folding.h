#pragma once

// Where a text can fold: bracket pairs that span lines (JavaScript, JSON, plain text), or
// indentation (YAML). A range folds the lines after its first line; for brackets the line of
// the closing bracket stays visible.

#include <optional>

#include <QList>
#include <QStringList>

#include "enum/enum.h"

namespace karvo {

struct FoldRange
{
    int startLine = 0; // the line that stays visible and carries the marker
    int endLine = 0; // the last line hidden

    bool operator==(const FoldRange&) const = default;
};

// The ranges, by start line; at most one per start line (the widest).
QList<FoldRange> foldRanges(std::optional<Language> language, const QStringList& lines);

} // namespace karvo
