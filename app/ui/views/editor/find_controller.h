#pragma once

// The editor's search: while open it holds a pattern and its two options (case-sensitive,
// regular expression), the matches in the document and the current one. The matches follow
// every edit of the document and every change of the options.

#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTextDocument;

namespace karvo {

struct FindMatch
{
    int start = 0;
    int length = 0;

    bool operator==(const FindMatch&) const = default;
};

class FindController : public QObject
{
    Q_OBJECT

public:
    explicit FindController(QTextDocument* document, QObject* parent = nullptr);

    bool isOpen() const { return _open; }
    // Opens the search (find mode); the pattern is kept from the last time.
    void findMode();
    void close();

    const QString& pattern() const { return _pattern; }
    void setPattern(const QString& pattern);
    bool caseSensitive() const { return _caseSensitive; }
    void setCaseSensitive(bool on);
    void toggleCaseSensitive() { setCaseSensitive(!_caseSensitive); }
    bool regex() const { return _regex; }
    void setRegex(bool on);
    void toggleRegex() { setRegex(!_regex); }

    // None while there is nothing to search or nothing was found.
    bool hasResult() const { return !_matches.isEmpty(); }
    const QList<FindMatch>& matches() const { return _matches; }
    std::optional<int> currentIndex() const;
    std::optional<FindMatch> currentMatch() const;
    // "1/3" for the first of three matches; none without a result.
    std::optional<QString> resultText() const;

    void nextMatch();
    void previousMatch();

Q_SIGNALS:
    void changed();
    // The current match moved (the editor selects and shows it).
    void currentChanged();

private:
    // `reveal`: the current match is shown when the matches changed.
    void recompute(bool reveal = true);

    QPointer<QTextDocument> _document;
    bool _open = false;
    QString _pattern;
    bool _caseSensitive = false;
    bool _regex = false;
    QList<FindMatch> _matches;
    int _current = 0;
};

} // namespace karvo
