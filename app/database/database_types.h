#pragma once

#include <functional>
#include <vector>

#include <QFlags>
#include <QList>
#include <QSqlDatabase>

namespace karvo {

// The tables a statement reads or writes; a write tells the watched queries of the
// tables it touched to run again.
enum class Table : unsigned
{
    profiles = 1,
    scripts = 2,
    rules = 4,
    profileRuleLinks = 8,
};
Q_DECLARE_FLAGS(Tables, Table)
Q_DECLARE_OPERATORS_FOR_FLAGS(Tables)

// A selection that can be run once or watched: the tables it reads and how to read them.
template <typename T> struct Query
{
    Tables tables;
    std::function<QList<T>(QSqlDatabase&)> read;
};

// Steps gathered by the callers and applied together in one transaction: all or nothing.
class Batch
{
public:
    using Step = std::function<void(QSqlDatabase&)>;

    void add(Tables touched, Step step)
    {
        _tables |= touched;
        _steps.push_back(std::move(step));
    }

    // Marks tables a step changes indirectly (rows deleted along with others).
    void touch(Tables touched) { _tables |= touched; }

    bool isEmpty() const { return _steps.empty(); }
    Tables tables() const { return _tables; }
    const std::vector<Step>& steps() const { return _steps; }

private:
    Tables _tables;
    std::vector<Step> _steps;
};

} // namespace karvo
