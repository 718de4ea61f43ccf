#include "ui/views/editor/find_controller.h"

#include <QRegularExpression>
#include <QTextDocument>

namespace karvo {

FindController::FindController(QTextDocument* document, QObject* parent)
    : QObject(parent)
    , _document(document)
{
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        // Edits keep the caret where the user types; only the counts follow.
        if (_open)
            recompute(false);
    });
}

void FindController::findMode()
{
    if (_open)
        return;
    _open = true;
    recompute();
}

void FindController::close()
{
    if (!_open)
        return;
    _open = false;
    _matches.clear();
    _current = 0;
    Q_EMIT changed();
}

void FindController::setPattern(const QString& pattern)
{
    if (pattern == _pattern)
        return;
    _pattern = pattern;
    _current = 0;
    recompute();
}

void FindController::setCaseSensitive(bool on)
{
    if (on == _caseSensitive)
        return;
    _caseSensitive = on;
    recompute();
}

void FindController::setRegex(bool on)
{
    if (on == _regex)
        return;
    _regex = on;
    recompute();
}

std::optional<int> FindController::currentIndex() const
{
    if (_matches.isEmpty())
        return std::nullopt;
    return _current;
}

std::optional<FindMatch> FindController::currentMatch() const
{
    if (_matches.isEmpty())
        return std::nullopt;
    return _matches[_current];
}

std::optional<QString> FindController::resultText() const
{
    if (_matches.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1/%2").arg(_current + 1).arg(_matches.size());
}

void FindController::nextMatch()
{
    if (_matches.isEmpty())
        return;
    _current = (_current + 1) % int(_matches.size());
    Q_EMIT changed();
    Q_EMIT currentChanged();
}

void FindController::previousMatch()
{
    if (_matches.isEmpty())
        return;
    _current = (_current + int(_matches.size()) - 1) % int(_matches.size());
    Q_EMIT changed();
    Q_EMIT currentChanged();
}

void FindController::recompute(bool reveal)
{
    QList<FindMatch> found;
    if (_open && _document && !_pattern.isEmpty()) {
        const QString text = _document->toPlainText();
        if (_regex) {
            QRegularExpression expression(_pattern,
                _caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
            // An unfinished expression while typing simply finds nothing.
            if (expression.isValid()) {
                auto it = expression.globalMatch(text);
                while (it.hasNext()) {
                    const QRegularExpressionMatch match = it.next();
                    // Empty matches ("^", "a*") mark no text.
                    if (match.capturedLength() > 0)
                        found.append({ int(match.capturedStart()), int(match.capturedLength()) });
                }
            }
        } else {
            const Qt::CaseSensitivity cs = _caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
            qsizetype at = text.indexOf(_pattern, 0, cs);
            while (at >= 0) {
                found.append({ int(at), int(_pattern.size()) });
                at = text.indexOf(_pattern, at + _pattern.size(), cs);
            }
        }
    }
    const bool moved = found != _matches;
    _matches = std::move(found);
    if (_current >= _matches.size())
        _current = 0;
    Q_EMIT changed();
    if (moved && reveal)
        Q_EMIT currentChanged();
}

} // namespace karvo

#include "moc_find_controller.cpp"
