#include "ui/widgets/text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

namespace karvo {

namespace {

// Room above the outline: for a label set into it, or the gap under a label above it.
constexpr int labelRoom = 8;
constexpr int aboveGap = 6;

} // namespace

TextField::TextField(const QString& text, int minLines, int maxLines, QWidget* parent)
    : QWidget(parent)
    , _above(new QLabel(this))
    , _box(new QWidget(this))
    , _row(new QHBoxLayout(_box))
    , _suffix(new QLabel(_box))
    , _message(new QLabel(this))
    , _minLines(std::max(1, minLines))
    , _maxLines(std::max(_minLines, maxLines))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _above->hide();
    column->addWidget(_above);
    column->addSpacing(labelRoom);
    column->addWidget(_box);
    column->addWidget(_message);
    _row->setContentsMargins(_look.padding);
    _row->setSpacing(_look.spacing);
    if (_maxLines == 1) {
        _line = new QLineEdit(text, _box);
        _line->setProperty("plain", true);
        _line->setFrame(false);
        _line->setAttribute(Qt::WA_MacShowFocusRect, false);
        connect(_line, &QLineEdit::textEdited, this, [this](const QString& t) {
            edited();
            Q_EMIT textEdited(t);
        });
        connect(_line, &QLineEdit::returnPressed, this, &TextField::submitted);
        _row->addWidget(_line, 1);
        setFocusProxy(_line);
    } else {
        _area = new QPlainTextEdit(text, _box);
        _area->setProperty("plain", true);
        _area->setFrameShape(QFrame::NoFrame);
        _area->setTabChangesFocus(true);
        _area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _area->document()->setDocumentMargin(0);
        _area->installEventFilter(this);
        connect(_area, &QPlainTextEdit::textChanged, this, [this] {
            fitLines();
            if (!_area->hasFocus())
                return;
            edited();
            Q_EMIT textEdited(this->text());
        });
        _row->addWidget(_area, 1);
        setFocusProxy(_area);
    }
    editor()->installEventFilter(this);
    _row->addWidget(_suffix, 0, Qt::AlignVCenter);
    _suffix->hide();
    _message->setContentsMargins(16, 4, 16, 0);
    _message->setWordWrap(true);
    _message->hide();
    connect(&theme(), &Theme::changed, this, &TextField::restyle);
    restyle();
}

void TextField::edited()
{
    _interacted = true;
    if (_autovalidate)
        validate();
    else if (_clearsErrorOnEdit && _error)
        clearError();
}

QWidget* TextField::editor() const
{
    return _line ? static_cast<QWidget*>(_line) : static_cast<QWidget*>(_area);
}

QString TextField::text() const
{
    return _line ? _line->text() : _area->toPlainText();
}

void TextField::setText(const QString& text)
{
    if (_line)
        _line->setText(text);
    else
        _area->setPlainText(text);
}

void TextField::setLabel(const QString& label)
{
    _label = label;
    _above->setText(label);
    nameEditor();
    update();
}

void TextField::setHint(const QString& hint)
{
    if (_line)
        _line->setPlaceholderText(hint);
    else
        _area->setPlaceholderText(hint);
    nameEditor();
}

void TextField::setLabelAbove(bool above)
{
    _labelAbove = above;
    _above->setText(_label);
    _above->setVisible(above);
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (auto* gap = column->itemAt(1)->spacerItem())
        gap->changeSize(0, above ? aboveGap : labelRoom, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->invalidate();
    update();
}

void TextField::setLook(FieldLook look)
{
    _look = std::move(look);
    _row->setContentsMargins(_look.padding);
    _row->setSpacing(_look.spacing);
    _box->setMinimumHeight(_look.minimumHeight);
    update();
}

void TextField::setLeadingIcon(char32_t codePoint)
{
    if (_icon) {
        _icon->setCodePoint(codePoint);
        return;
    }
    _icon = new IconView(codePoint, 22, _box);
    _row->insertWidget(0, _icon, 0, Qt::AlignVCenter);
    restyle();
}

void TextField::setTrailing(QWidget* widget)
{
    if (!_trailingHolder) {
        _trailingHolder = new QWidget(_box);
        auto* trailing = new QHBoxLayout(_trailingHolder);
        trailing->setContentsMargins(0, 0, 0, 0);
        trailing->setSpacing(0);
        _row->addWidget(_trailingHolder, 0, Qt::AlignVCenter);
    }
    _trailingHolder->layout()->addWidget(widget);
}

char32_t TextField::eyeCodePoint() const
{
    return _eye ? _eye->codePoint() : 0;
}

void TextField::setEyeShowsState(bool showsState)
{
    _eyeShowsState = showsState;
    setObscured(_obscured);
}

void TextField::setObscurable()
{
    if (_eye || !_line)
        return;
    _eye = new IconButton(
        Icons::visibilityOff, QString(), [this] { setObscured(!_obscured); }, _box);
    _eye->setFocusPolicy(Qt::TabFocus);
    _row->insertWidget(_row->indexOf(_line) + 1, _eye, 0, Qt::AlignVCenter);
    restyle();
    setObscured(true);
    onLocaleChanged(_eye, [this] { setObscured(_obscured); });
}

void TextField::nameEditor()
{
    // A screen reader names the field by its label, or by its hint when it has none.
    editor()->setAccessibleName(
        !_label.isEmpty() ? _label : (_line ? _line->placeholderText() : _area->placeholderText()));
}

void TextField::setSuffix(const QString& suffix)
{
    _suffix->setText(suffix);
    _suffix->setVisible(!suffix.isEmpty());
}

void TextField::setValidator(Validator validator)
{
    _validator = std::move(validator);
}

void TextField::setObscured(bool obscured)
{
    _obscured = obscured;
    if (_line)
        _line->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (_eye) {
        const bool crossed = obscured != _eyeShowsState;
        _eye->setCodePoint(crossed ? Icons::visibilityOff : Icons::visibility);
        // Named by what a press does.
        _eye->setAccessibleName(obscured ? l10n().showPassword() : l10n().hidePassword());
    }
}

bool TextField::validate()
{
    showError(_validator ? _validator(text()) : std::nullopt);
    return !_error;
}

void TextField::clearError()
{
    showError(std::nullopt);
}

void TextField::showError(std::optional<QString> error)
{
    _error = std::move(error);
    _message->setText(_error.value_or(QString()));
    _message->setVisible(_error.has_value());
    update();
}

void TextField::fitLines()
{
    if (!_area)
        return;
    // The field grows with the wrapped text, from its least to its most lines.
    const QFontMetricsF fm(_area->font());
    const double width = std::max(40, _area->viewport()->width() - 4);
    int lines = 0;
    for (const QString& paragraph : _area->toPlainText().split(u'\n')) {
        QTextLayout layout(paragraph, _area->font());
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        lines += std::max(1, count);
    }
    const int shown = std::clamp(lines, _minLines, _maxLines);
    _area->setVerticalScrollBarPolicy(lines > _maxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    _area->setFixedHeight(int(std::ceil(shown * fm.lineSpacing())) + 6);
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _area && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter submits; the text still wraps onto several lines.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            Q_EMIT submitted();
            return true;
        }
    }
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    if (watched == _area && event->type() == QEvent::Resize)
        fitLines();
    return QWidget::eventFilter(watched, event);
}

void TextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TextField::restyle()
{
    const ColorScheme& s = colorScheme();
    const TextTheme& t = textTheme();
    QFont above = t.bodyLarge;
    above.setPixelSize(16);
    above.setWeight(QFont::Medium);
    _above->setFont(above);
    setTextColor(_above, s.onSurface);
    editor()->setFont(t.bodyLarge);
    _suffix->setFont(t.bodyLarge);
    _message->setFont(t.bodySmall);
    setTextColor(_suffix, s.onSurfaceVariant);
    setTextColor(_message, s.error);
    if (_icon)
        _icon->setColor(s.onSurfaceVariant);
    if (_eye)
        _eye->setColor(s.primary);
    fitLines();
    update();
}

void TextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    FieldOutline outlineLook;
    outlineLook.frame = QRectF(_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    outlineLook.label = _labelAbove ? QString() : _label;
    outlineLook.radius = _look.radius;
    if (_look.fill)
        outlineLook.fill = _look.fill(s);
    outlineLook.idleBorder = _look.idleBorder(s);
    outlineLook.borderless = _look.borderless;
    outlineLook.focused = editor()->hasFocus();
    outlineLook.error = _error.has_value();
    outlineLook.enabled = isEnabled();
    paintFieldOutline(painter, outlineLook);
}

void paintFieldOutline(QPainter& painter, const FieldOutline& o)
{
    const ColorScheme& s = colorScheme();
    QColor border = o.error ? s.error : (o.focused ? s.primary : o.idleBorder);
    if (!o.enabled)
        border = withOpacity(s.onSurface, 0.12);
    const double width = (o.error || o.focused) ? 2 : 1;
    const QFont labelFont = textTheme().bodySmall;
    const QFontMetricsF fm(labelFont);
    QRectF notch;
    if (!o.label.isEmpty())
        notch = QRectF(
            o.frame.left() + 12, o.frame.top() - fm.height() / 2, fm.horizontalAdvance(o.label) + 8, fm.height());
    // The border's middle stays on the frame's line whatever its width.
    QPainterPath shape;
    shape.addRoundedRect(
        o.frame.adjusted(width / 2 - 0.5, width / 2 - 0.5, 0.5 - width / 2, 0.5 - width / 2), o.radius, o.radius);
    if (o.fill.isValid())
        painter.fillPath(shape, o.fill);
    painter.save();
    if (!notch.isNull()) {
        QPainterPath clip;
        clip.addRect(painter.window());
        QPainterPath hole;
        hole.addRect(notch);
        painter.setClipPath(clip.subtracted(hole));
    }
    if (!o.borderless) {
        painter.setPen(QPen(border, width));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    painter.restore();
    if (!notch.isNull()) {
        painter.save();
        painter.setFont(labelFont);
        painter.setPen(o.error ? s.error : (o.focused ? s.primary : s.onSurfaceVariant));
        painter.drawText(notch, Qt::AlignCenter, o.label);
        painter.restore();
    }
}

QLayout* besideFieldOutline(QWidget* widget)
{
    auto* slot = new QWidget;
    slot->setFixedHeight(48);
    auto* slotLayout = new QVBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    slotLayout->addWidget(widget, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(slot);
    column->addStretch(1);
    return column;
}

} // namespace karvo

#include "moc_text_field.cpp"
