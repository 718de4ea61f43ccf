#pragma once

// The code editor: a plain-text editor in the code font with a gutter of line numbers and
// folding markers, syntax colouring for the languages switched on, marks for the matches of
// the search, and editing keys for code (indenting with Tab and Shift+Tab, keeping the
// indentation on Enter). Whole-text replacements are one undoable edit.

#include <optional>

#include <QList>
#include <QPlainTextEdit>
#include <QSet>

#include "enum/enum.h"
#include "ui/views/editor/code_folding.h"
#include "ui/views/editor/find_controller.h"

class QTimer;

namespace karvo {

class SyntaxHighlighter;

class CodeEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int foldColumnWidth = 20;
    static constexpr int indentWidth = 2;
    // Room between the text and the right edge.
    static constexpr int rightPadding = 16;

    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

    // The languages coloured; the text picks one of them (see pickLanguage).
    void setLanguages(QList<Language> languages);
    std::optional<Language> language() const;
    SyntaxHighlighter* highlighter() const { return _highlighter; }

    // Replaces the whole text as one edit that a single undo takes back.
    void replaceAll(const QString& text);

    // ---- folding ----
    const QList<FoldRange>& foldRanges() const { return _ranges; }
    bool isFoldable(int line) const;
    bool isFolded(int line) const { return _folded.contains(line); }
    void toggleFold(int line);
    void unfoldAll();
    // Lines shown now (folded lines left out).
    int visibleLineCount() const;
    // Recomputes the ranges now instead of after the short pause that follows typing.
    void refreshFolds();

    // ---- gutter ----
    QWidget* gutter() const { return _gutter; }
    int gutterWidth() const;
    // The gutter line under a point of the gutter, or -1.
    int lineAtGutter(QPoint pos) const;

    // ---- search marks ----
    void setFindMatches(QList<FindMatch> matches, std::optional<int> current);
    // Selects the match and scrolls it into view (unfolding what hides it).
    void revealMatch(const FindMatch& match);

Q_SIGNALS:
    void findRequested();
    // Right click: the selection menu should open at this point (editor coordinates).
    void selectionMenuRequested(QPoint anchor);
    // The editor wants the selection menu gone (a click, a key, scrolling).
    void selectionMenuHideRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool event(QEvent* event) override;

private:
    friend class CodeGutter;
    void paintGutter(QPaintEvent* event);
    void gutterPressed(QPoint pos);
    void updateGutterGeometry();
    void updateExtraSelections();
    void applyFolds();
    void restyle();
    void indentSelection(bool outdent);
    void unfoldAround(int line);

    SyntaxHighlighter* _highlighter;
    QList<Language> _languages;
    QWidget* _gutter;
    QTimer* _foldTimer;
    QList<FoldRange> _ranges;
    QSet<int> _folded; // start lines of folded ranges
    QList<FindMatch> _matches;
    std::optional<int> _currentMatch;
};

} // namespace karvo
