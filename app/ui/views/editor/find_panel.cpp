#include "ui/views/editor/find_panel.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/views/editor/find_controller.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/material_texts.h"

namespace karvo {

namespace {

QToolButton* makeToggle(const QString& text)
{
    auto* toggle = new QToolButton;
    toggle->setText(text);
    toggle->setCheckable(true);
    toggle->setProperty("variant", QStringLiteral("findToggle"));
    toggle->setFixedSize(28, 28);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setFocusPolicy(Qt::TabFocus);
    return toggle;
}

} // namespace

FindPanel::FindPanel(FindController* controller, bool isMobile, QWidget* parent)
    : QWidget(parent)
    , _controller(controller)
    , _mobile(isMobile)
    , _input(new QLineEdit)
    , _inputBox(new QWidget)
    , _case(makeToggle(QStringLiteral("Aa")))
    , _regex(makeToggle(QStringLiteral(".*")))
    , _result(new QLabel)
    , _next(new IconButton(Icons::arrowUpward, QString(), [controller] { controller->nextMatch(); }))
    , _previous(new IconButton(Icons::arrowDownward, QString(), [controller] { controller->previousMatch(); }))
    , _close(new IconButton(Icons::close, MaterialTexts::close(), [controller] { controller->close(); }))
    , _buttons(new QWidget)
{
    setAttribute(Qt::WA_StyledBackground, false);
    // Tonal: the close button is drawn filled, as a checked tool button is.
    _close->setCheckable(true);
    _close->setChecked(true);
    connect(_close, &QAbstractButton::clicked, _close, [close = _close] { close->setChecked(true); });

    // The toggles sit over the right end of the field.
    _input->setProperty("variant", QStringLiteral("find"));
    _input->setMaximumWidth(360);
    _input->setMinimumWidth(160);
    _input->setClearButtonEnabled(false);
    _input->installEventFilter(this);
    auto* inputStack = new QGridLayout(_inputBox);
    inputStack->setContentsMargins(0, 0, 0, 0);
    inputStack->addWidget(_input, 0, 0);
    auto* toggles = new QHBoxLayout;
    toggles->setContentsMargins(0, 0, 4, 0);
    toggles->setSpacing(8);
    toggles->addStretch(1);
    toggles->addWidget(_case);
    toggles->addWidget(_regex);
    inputStack->addLayout(toggles, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    _inputBox->setMaximumWidth(360);

    auto* buttonRow = new QHBoxLayout(_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(2);
    buttonRow->addStretch(1);
    buttonRow->addWidget(_next);
    buttonRow->addWidget(_previous);
    buttonRow->addSpacing(2);
    buttonRow->addWidget(_close);
    applyMinIconButtonTheme(_buttons);
    // The compact theme gives the padding; the glyphs keep their own 16 pixels.
    // The theme's 8 of tool-button padding would squeeze the glyph in so small a button: the
    // 4 around it come from the fixed size, and the round shape from the radius.
    for (IconButton* button : { _next, _previous, _close }) {
        button->setGlyphSize(16);
        button->setFixedSize(16 + 8, 16 + 8);
        button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; border-radius: 12px; }"));
    }

    connect(_input, &QLineEdit::textEdited, controller, &FindController::setPattern);
    connect(_case, &QToolButton::clicked, controller, [controller] { controller->toggleCaseSensitive(); });
    connect(_regex, &QToolButton::clicked, controller, [controller] { controller->toggleRegex(); });
    connect(controller, &FindController::changed, this, &FindPanel::sync);
    connect(&theme(), &Theme::changed, this, &FindPanel::restyle);
    onLocaleChanged(this, [this] {
        _input->setPlaceholderText(l10n().search());
        _input->setAccessibleName(l10n().search());
        _next->setToolTip(l10n().search());
        _next->setAccessibleName(l10n().nextMatch());
        _previous->setAccessibleName(l10n().previousMatch());
        sync();
    });
    relayout();
    restyle();
    sync();
}

void FindPanel::setMobile(bool isMobile)
{
    if (isMobile == _mobile)
        return;
    _mobile = isMobile;
    relayout();
    updateGeometry();
}

void FindPanel::relayout()
{
    const bool rearranging = _layout != nullptr;
    if (rearranging) {
        // Take the parts out; they are kept and put into the new arrangement.
        for (QWidget* part : { static_cast<QWidget*>(_inputBox), static_cast<QWidget*>(_result), _buttons })
            part->setParent(nullptr);
        delete _layout;
    }
    if (_mobile) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 6, 16, 6 + 8);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(_result);
        top->addWidget(_buttons, 1);
        column->addLayout(top);
        column->addWidget(_inputBox, 0, Qt::AlignLeft);
        _inputBox->setMinimumWidth(0);
        _layout = column;
    } else {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 16, 6 + 8);
        row->setSpacing(0);
        row->addWidget(_inputBox, 1);
        row->addSpacing(12);
        row->addWidget(_result);
        row->addWidget(_buttons, 1);
        _layout = row;
    }
    // Taken out, the parts were hidden; new ones show with the panel. Showing them here while
    // the panel has no parent yet would lay it out as a window of its own.
    if (rearranging) {
        for (QWidget* part : { static_cast<QWidget*>(_inputBox), static_cast<QWidget*>(_result), _buttons })
            part->show();
    }
}

QSize FindPanel::sizeHint() const
{
    if (!_controller->isOpen())
        return { 0, 0 };
    return { QWIDGETSIZE_MAX, panelHeight() };
}

void FindPanel::sync()
{
    const bool open = _controller->isOpen();
    setFixedHeight(open ? panelHeight() : 0);
    setVisible(open);
    _result->setText(_controller->resultText().value_or(l10n().none()));
    _next->setEnabled(_controller->hasResult());
    _previous->setEnabled(_controller->hasResult());
    _case->setChecked(_controller->caseSensitive());
    _regex->setChecked(_controller->regex());
    if (_input->text() != _controller->pattern())
        _input->setText(_controller->pattern());
    restyle();
}

void FindPanel::restyle()
{
    // Colours come from the theme's style sheet ("find" and "findToggle" variants).
    const TextTheme& t = textTheme();
    _result->setFont(t.bodyMedium);
    for (QToolButton* toggle : { _case, _regex })
        toggle->setFont(t.bodySmall);
    // The field takes its type from the theme's style sheet, as every line edit does.
    update();
}

void FindPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), height() - 8), colorScheme().surface);
}

bool FindPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _input && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on only while there is something to move to; focus stays here.
            if (_controller->hasResult()) {
                if (key->modifiers().testFlag(Qt::ShiftModifier))
                    _controller->previousMatch();
                else
                    _controller->nextMatch();
            }
            _input->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            _controller->close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace karvo

#include "moc_find_panel.cpp"
