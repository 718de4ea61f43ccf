#include "ui/views/editor/selection_menu.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"
#include "ui/views/editor/code_editor.h"
#include "ui/widgets/buttons.h"

namespace karvo {

QList<SelectionAction> selectionMenuEntries(bool hasSelection, bool wholeTextSelected)
{
    QList<SelectionAction> entries;
    if (hasSelection)
        entries << SelectionAction::copy;
    entries << SelectionAction::paste;
    if (hasSelection)
        entries << SelectionAction::cut;
    if (hasSelection && !wholeTextSelected)
        entries << SelectionAction::selectAll;
    return entries;
}

namespace {

QString labelOf(SelectionAction action)
{
    switch (action) {
    case SelectionAction::copy:
        return l10n().copy();
    case SelectionAction::paste:
        return l10n().paste();
    case SelectionAction::cut:
        return l10n().cut();
    case SelectionAction::selectAll:
        return l10n().selectAll();
    }
    return {};
}

} // namespace

SelectionToolbar::SelectionToolbar(CodeEditor* editor, QWidget* parent)
    : QWidget(parent)
    , _editor(editor)
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    rebuild();
}

void SelectionToolbar::rebuild()
{
    if (!_editor)
        return;
    const QTextCursor cursor = _editor->textCursor();
    const bool hasSelection = cursor.hasSelection();
    const bool whole = hasSelection && cursor.selectionStart() == 0
        && cursor.selectionEnd() == _editor->document()->characterCount() - 1;
    const QList<SelectionAction> entries = selectionMenuEntries(hasSelection, whole);
    if (entries == _entries && layout()->count() > 0)
        return;
    _entries = entries;
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (SelectionAction action : _entries) {
        QPushButton* button = makeButton(labelOf(action), QStringLiteral("text"), [this, action] { trigger(action); });
        button->setProperty("compact", true);
        button->setFocusPolicy(Qt::NoFocus);
        layout()->addWidget(button);
    }
    adjustSize();
}

void SelectionToolbar::trigger(SelectionAction action)
{
    if (_editor) {
        switch (action) {
        case SelectionAction::copy:
            _editor->copy();
            break;
        case SelectionAction::paste:
            _editor->paste();
            break;
        case SelectionAction::cut:
            _editor->cut();
            break;
        case SelectionAction::selectAll:
            _editor->selectAll();
            break;
        }
    }
    Q_EMIT actionTriggered();
}

void SelectionToolbar::placeAt(QPoint primary, QPoint secondary)
{
    adjustSize();
    QWidget* host = parentWidget();
    // Above the primary anchor when there is room, else below the secondary one.
    QPoint at(primary.x() - width() / 2, primary.y() - height() - 8);
    if (at.y() < 0)
        at.setY(secondary.y() + 8);
    if (host) {
        at.setX(std::clamp(at.x(), 4, std::max(4, host->width() - width() - 4)));
        at.setY(std::clamp(at.y(), 4, std::max(4, host->height() - height() - 4)));
    }
    move(at);
}

void SelectionToolbar::paintEvent(QPaintEvent*)
{
    const ColorScheme& s = colorScheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, s.surfaceContainer);
    painter.setPen(QPen(s.outlineVariant, 1));
    painter.drawPath(path);
}

ContextMenuControllerImpl::ContextMenuControllerImpl(CodeEditor* editor)
    : QObject(editor)
    , _editor(editor)
{
    connect(editor, &QPlainTextEdit::textChanged, this, &ContextMenuControllerImpl::rebuild);
    connect(editor, &QPlainTextEdit::selectionChanged, this, &ContextMenuControllerImpl::rebuild);
    connect(editor, &CodeEditor::selectionMenuRequested, this, [this](QPoint at) { show(at); });
    connect(editor, &CodeEditor::selectionMenuHideRequested, this, &ContextMenuControllerImpl::hide);
}

void ContextMenuControllerImpl::show(QPoint primaryAnchor, std::optional<QPoint> secondaryAnchor)
{
    hide();
    if (!_editor)
        return;
    _entry = new SelectionToolbar(_editor, _editor);
    connect(_entry, &SelectionToolbar::actionTriggered, this, &ContextMenuControllerImpl::hide);
    _firstBuild = false;
    _entry->placeAt(primaryAnchor, secondaryAnchor.value_or(primaryAnchor));
    _entry->show();
    _entry->raise();
}

void ContextMenuControllerImpl::hide()
{
    if (_entry) {
        _entry->hide();
        _entry->deleteLater();
        _entry = nullptr;
    }
    _firstBuild = true;
}

void ContextMenuControllerImpl::rebuild()
{
    if (!_entry || !_editor)
        return;
    if (!_firstBuild && !_editor->textCursor().hasSelection()) {
        hide();
        return;
    }
    _entry->rebuild();
}

} // namespace karvo

#include "moc_selection_menu.cpp"
