#include "ui/views/editor/code_editor.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/editor/syntax_highlighter.h"
#include "ui/widgets/color_ext.h"

namespace karvo {

// The gutter is a child of the editor that asks the editor to paint it.
class CodeGutter : public QWidget
{
public:
    explicit CodeGutter(CodeEditor* editor)
        : QWidget(editor)
        , _editor(editor)
    {
        setCursor(Qt::ArrowCursor);
        setMouseTracking(true);
    }

    QSize sizeHint() const override { return { _editor->gutterWidth(), 0 }; }

protected:
    void paintEvent(QPaintEvent* event) override { _editor->paintGutter(event); }
    void mousePressEvent(QMouseEvent* event) override { _editor->gutterPressed(event->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const int line = _editor->lineAtGutter(event->position().toPoint());
        const bool overMarker
            = line >= 0 && _editor->isFoldable(line) && event->position().x() >= width() - CodeEditor::foldColumnWidth;
        setCursor(overMarker ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    CodeEditor* _editor;
};

CodeEditor::CodeEditor(QWidget* parent)
    : QPlainTextEdit(parent)
    , _highlighter(new SyntaxHighlighter(document()))
    , _gutter(new CodeGutter(this))
    , _foldTimer(new QTimer(this))
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    onLocaleChanged(this, [this] { setAccessibleName(l10n().content()); });
    document()->setDocumentMargin(8);
    setProperty("variant", QStringLiteral("code"));
    _foldTimer->setSingleShot(true);
    _foldTimer->setInterval(150);
    connect(_foldTimer, &QTimer::timeout, this, &CodeEditor::refreshFolds);
    connect(document(), &QTextDocument::contentsChanged, _foldTimer, qOverload<>(&QTimer::start));
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeEditor::updateGutterGeometry);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy)
            _gutter->scroll(0, dy);
        else
            _gutter->update(0, rect.y(), _gutter->width(), rect.height());
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextBlock block = textCursor().block();
        if (!block.isVisible())
            unfoldAround(block.blockNumber());
        updateExtraSelections();
        _gutter->update();
    });
    connect(&theme(), &Theme::changed, this, &CodeEditor::restyle);
    restyle();
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::restyle()
{
    // The theme's style sheet colours the page ("code" variant) from the editor's scheme.
    // The large body size, grown with the text scale at half its rate.
    QFont code = theme().codeFont();
    code.setPixelSize(std::max(1, int(std::lround(theme().ap(16)))));
    setFont(code);
    setTabStopDistance(QFontMetricsF(font()).horizontalAdvance(u' ') * 4);
    updateGutterGeometry();
    updateExtraSelections();
}

void CodeEditor::setLanguages(QList<Language> languages)
{
    _languages = std::move(languages);
    _highlighter->setLanguage(pickLanguage(_languages, toPlainText()));
    refreshFolds();
}

std::optional<Language> CodeEditor::language() const
{
    return _highlighter->language();
}

void CodeEditor::replaceAll(const QString& text)
{
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // A different kind of text may have come in (a YAML file into a JSON editor).
    _highlighter->setLanguage(pickLanguage(_languages, text));
    refreshFolds();
    moveCursor(QTextCursor::Start);
}

// ---- folding -----------------------------------------------------------------------------

bool CodeEditor::isFoldable(int line) const
{
    return std::any_of(_ranges.begin(), _ranges.end(), [line](const FoldRange& r) { return r.startLine == line; });
}

void CodeEditor::toggleFold(int line)
{
    if (!isFoldable(line))
        return;
    if (!_folded.remove(line))
        _folded.insert(line);
    applyFolds();
}

void CodeEditor::unfoldAll()
{
    if (_folded.isEmpty())
        return;
    _folded.clear();
    applyFolds();
}

void CodeEditor::unfoldAround(int line)
{
    bool changed = false;
    for (const FoldRange& range : _ranges) {
        if (line > range.startLine && line <= range.endLine && _folded.remove(range.startLine))
            changed = true;
    }
    if (changed)
        applyFolds();
}

int CodeEditor::visibleLineCount() const
{
    int count = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        count += block.isVisible() ? 1 : 0;
    return count;
}

void CodeEditor::refreshFolds()
{
    _foldTimer->stop();
    QStringList lines;
    lines.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines << block.text();
    _ranges = karvo::foldRanges(_highlighter->language(), lines);
    // Folds whose start is still a fold start stay folded.
    QSet<int> kept;
    for (const FoldRange& range : _ranges) {
        if (_folded.contains(range.startLine))
            kept.insert(range.startLine);
    }
    _folded = kept;
    applyFolds();
}

void CodeEditor::applyFolds()
{
    QList<bool> hidden(document()->blockCount(), false);
    for (const FoldRange& range : _ranges) {
        if (!_folded.contains(range.startLine))
            continue;
        for (int line = range.startLine + 1; line <= range.endLine && line < hidden.size(); ++line)
            hidden[line] = true;
    }
    bool changed = false;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const bool visible = !hidden[block.blockNumber()];
        if (block.isVisible() != visible) {
            block.setVisible(visible);
            block.setLineCount(visible ? 1 : 0);
            changed = true;
        }
    }
    if (changed) {
        document()->markContentsDirty(0, document()->characterCount());
        // The caret never stays in a hidden line.
        if (!textCursor().block().isVisible()) {
            QTextBlock block = textCursor().block();
            while (block.isValid() && !block.isVisible())
                block = block.previous();
            if (block.isValid()) {
                QTextCursor cursor = textCursor();
                cursor.setPosition(block.position() + block.length() - 1);
                setTextCursor(cursor);
            }
        }
    }
    viewport()->update();
    _gutter->update();
}

// ---- gutter ------------------------------------------------------------------------------

int CodeEditor::gutterWidth() const
{
    const int digits = std::max(2, int(QString::number(std::max(1, blockCount())).size()));
    const QFontMetricsF metrics(font());
    return int(12 + metrics.horizontalAdvance(u'9') * digits + 8 + foldColumnWidth);
}

void CodeEditor::updateGutterGeometry()
{
    setViewportMargins(gutterWidth(), 0, rightPadding, 0);
    const QRect area = contentsRect();
    _gutter->setGeometry(QRect(area.left(), area.top(), gutterWidth(), area.height()));
    _gutter->update();
}

int CodeEditor::lineAtGutter(QPoint pos) const
{
    QTextBlock block = firstVisibleBlock();
    double top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= pos.y()) {
        const double bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && pos.y() < bottom)
            return block.blockNumber();
        top = bottom;
        block = block.next();
    }
    return -1;
}

void CodeEditor::gutterPressed(QPoint pos)
{
    const int line = lineAtGutter(pos);
    if (line < 0)
        return;
    if (isFoldable(line)) {
        toggleFold(line);
        return;
    }
    // A click on a number puts the caret on that line.
    QTextCursor cursor(document()->findBlockByNumber(line));
    setTextCursor(cursor);
    setFocus();
}

void CodeEditor::paintGutter(QPaintEvent* event)
{
    const ColorScheme& s = editorColorScheme();
    QPainter painter(_gutter);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(event->rect(), s.surfaceContainerLow);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.drawLine(
        QPointF(_gutter->width() - 0.5, event->rect().top()), QPointF(_gutter->width() - 0.5, event->rect().bottom()));
    painter.setFont(font());

    const int current = textCursor().blockNumber();
    const int numberRight = _gutter->width() - foldColumnWidth - 6;
    QTextBlock block = firstVisibleBlock();
    double top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= event->rect().bottom()) {
        const double height = blockBoundingRect(block).height();
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int line = block.blockNumber();
            const QFontMetricsF metrics(font());
            const QRectF row(0, top, numberRight, metrics.height());
            painter.setPen(line == current ? s.onSurface : withOpacity(s.onSurfaceVariant, 0.67));
            painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
            if (isFoldable(line)) {
                const double size = 16;
                const QRectF marker(_gutter->width() - foldColumnWidth + (foldColumnWidth - size) / 2 - 1,
                    top + (metrics.height() - size) / 2, size, size);
                const bool folded = isFolded(line);
                paintIcon(painter, marker, folded ? Icons::chevronRight : Icons::expandMore,
                    folded ? s.primary : s.onSurfaceVariant);
            }
        }
        top += height;
        block = block.next();
    }
}

// ---- search marks ------------------------------------------------------------------------

void CodeEditor::setFindMatches(QList<FindMatch> matches, std::optional<int> current)
{
    _matches = std::move(matches);
    _currentMatch = current;
    updateExtraSelections();
}

void CodeEditor::revealMatch(const FindMatch& match)
{
    const QTextBlock block = document()->findBlock(match.start);
    if (block.isValid() && !block.isVisible())
        unfoldAround(block.blockNumber());
    QTextCursor cursor(document());
    cursor.setPosition(match.start);
    cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
}

void CodeEditor::updateExtraSelections()
{
    const ColorScheme& s = editorColorScheme();
    QList<QTextEdit::ExtraSelection> selections;
    QTextEdit::ExtraSelection line;
    line.format.setBackground(withOpacity(s.onSurface, 0.05));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    selections << line;
    // Only the matches near the view are marked: a long file may hold thousands.
    const int viewStart = firstVisibleBlock().position();
    const int viewEnd = viewStart + 20000;
    // Between an edit and the search catching up, marks may point past the new text.
    const int textEnd = document()->characterCount() - 1;
    for (int i = 0; i < _matches.size(); ++i) {
        const FindMatch& match = _matches[i];
        if (match.start + match.length < viewStart - 20000 || match.start > viewEnd)
            continue;
        if (match.start + match.length > textEnd)
            continue;
        QTextEdit::ExtraSelection mark;
        const bool isCurrent = _currentMatch == i;
        mark.format.setBackground(isCurrent ? s.tertiaryContainer : withOpacity(s.tertiary, 0.2));
        if (isCurrent)
            mark.format.setForeground(s.onTertiaryContainer);
        mark.cursor = QTextCursor(document());
        mark.cursor.setPosition(match.start);
        mark.cursor.setPosition(match.start + match.length, QTextCursor::KeepAnchor);
        selections << mark;
    }
    setExtraSelections(selections);
}

// ---- events ------------------------------------------------------------------------------

void CodeEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    updateGutterGeometry();
}

void CodeEditor::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    Q_EMIT selectionMenuHideRequested();
    if (!_matches.isEmpty())
        updateExtraSelections();
}

bool CodeEditor::event(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGutterGeometry();
    return QPlainTextEdit::event(event);
}

void CodeEditor::mousePressEvent(QMouseEvent* event)
{
    Q_EMIT selectionMenuHideRequested();
    QPlainTextEdit::mousePressEvent(event);
}

void CodeEditor::contextMenuEvent(QContextMenuEvent* event)
{
    Q_EMIT selectionMenuRequested(event->pos());
}

void CodeEditor::indentSelection(bool outdent)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextBlock first = document()->findBlock(start);
    QTextBlock last = document()->findBlock(end);
    // A selection ending at the very start of a line leaves that line alone.
    if (last != first && end == last.position())
        last = last.previous();
    const QString unit(indentWidth, u' ');
    cursor.beginEditBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        QTextCursor at(block);
        if (outdent) {
            int remove = 0;
            while (remove < indentWidth && remove < block.text().size() && block.text()[remove] == u' ')
                ++remove;
            at.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, remove);
            at.removeSelectedText();
        } else {
            at.insertText(unit);
        }
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

void CodeEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift)
        Q_EMIT selectionMenuHideRequested();
    if (event->matches(QKeySequence::Find)) {
        Q_EMIT findRequested();
        return;
    }
    // Tab indents here, so Ctrl+Tab and Ctrl+Shift+Tab are the way on to the other controls.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (event->modifiers() & Qt::ControlModifier)) {
        // The text edit's own step refuses to leave while Tab is typed as text.
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
        indentSelection(true);
        return;
    }
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        QTextCursor cursor = textCursor();
        if (cursor.hasSelection()
            && document()->findBlock(cursor.selectionStart()) != document()->findBlock(cursor.selectionEnd()))
            indentSelection(false);
        else
            cursor.insertText(QString(indentWidth, u' '));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // The new line starts where the current one does, one step deeper after an opener.
        QTextCursor cursor = textCursor();
        const QString text = cursor.block().text();
        int indent = 0;
        while (indent < text.size() && (text[indent] == u' ' || text[indent] == u'\t'))
            ++indent;
        const QString before = text.left(cursor.positionInBlock()).trimmed();
        QString lead = text.left(indent);
        if (before.endsWith(u'{') || before.endsWith(u'[') || before.endsWith(u'(')
            || (language() == Language::yaml && before.endsWith(u':')))
            lead += QString(indentWidth, u' ');
        cursor.insertText(u'\n' + lead);
        ensureCursorVisible();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (_folded.isEmpty())
        return;
    // A folded line ends in a small chip that stands for the hidden lines.
    const ColorScheme& s = editorColorScheme();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    QTextBlock block = firstVisibleBlock();
    QPointF offset = contentOffset();
    while (block.isValid()) {
        const QRectF rect = blockBoundingGeometry(block).translated(offset);
        if (rect.top() > event->rect().bottom())
            break;
        if (block.isVisible() && _folded.contains(block.blockNumber())) {
            const double x = document()->documentMargin() + metrics.horizontalAdvance(block.text()) + 8 + offset.x();
            const QRectF chip(
                x, rect.top() + 2, metrics.horizontalAdvance(QStringLiteral("…")) + 16, metrics.height() - 4);
            QPainterPath path;
            path.addRoundedRect(chip, chip.height() / 2, chip.height() / 2);
            painter.fillPath(path, s.secondaryContainer);
            painter.setPen(s.onSecondaryContainer);
            painter.setFont(font());
            painter.drawText(chip, Qt::AlignCenter, QStringLiteral("…"));
        }
        block = block.next();
    }
}

} // namespace karvo

#include "moc_code_editor.cpp"
