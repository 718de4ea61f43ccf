#include "ui/pages/login/auth_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/pages/login/auth_button.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/text_field.h"

namespace karvo {

namespace {

constexpr double radius = 12;
// Room above the outline for a label sitting in it.
constexpr int notchRoom = 8;

QColor fillColour()
{
    // Material grey 500 at 5 %.
    QColor grey = fixedColors::grey;
    grey.setAlphaF(0.05);
    return grey;
}

} // namespace

AuthField::AuthField(char32_t icon, QWidget* parent)
    : QWidget(parent)
    , _above(new QLabel(this))
    , _box(new QWidget(this))
    , _icon(new IconView(icon, 22, _box))
    , _edit(new QLineEdit(_box))
    , _trailingHolder(new QWidget(_box))
    , _message(new QLabel(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_above);
    column->addSpacing(6);
    column->addWidget(_box);
    column->addWidget(_message);

    _box->setMinimumHeight(56);
    auto* row = new QHBoxLayout(_box);
    row->setContentsMargins(14, 0, 6, 0);
    row->setSpacing(10);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _edit->setFrame(false);
    _edit->setProperty("plain", true);
    _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    row->addWidget(_edit, 1);
    auto* trailing = new QHBoxLayout(_trailingHolder);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(0);
    _trailingHolder->hide();
    row->addWidget(_trailingHolder, 0, Qt::AlignVCenter);
    setFocusProxy(_edit);

    _message->setWordWrap(true);
    _message->setContentsMargins(16, 4, 16, 0);
    _message->hide();

    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        // A message goes as soon as the user starts to put it right.
        if (_error)
            clearError();
        Q_EMIT textEdited(t);
    });
    connect(_edit, &QLineEdit::returnPressed, this, &AuthField::submitted);
    connect(&theme(), &Theme::changed, this, &AuthField::restyle);
    setLabelAbove(true);
    restyle();
}

QString AuthField::text() const
{
    return _edit->text();
}

void AuthField::setText(const QString& text)
{
    _edit->setText(text);
}

void AuthField::setLabel(const QString& label)
{
    _label = label;
    _above->setText(label);
    _edit->setAccessibleName(label);
    update();
}

void AuthField::setHint(const QString& hint)
{
    _edit->setPlaceholderText(hint);
}

void AuthField::setLabelAbove(bool above)
{
    _labelAbove = above;
    _above->setVisible(above);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The gap under an outside label, or room for the label in the outline.
    if (auto* gap = column->itemAt(1)->spacerItem())
        gap->changeSize(0, above ? 6 : notchRoom, QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->invalidate();
    update();
}

void AuthField::setObscurable()
{
    if (_eye)
        return;
    _eye = new IconButton(
        0xF4A1, QString(), [this] { setObscured(!_obscured); }, _box);
    _eye->setColor(colorScheme().primary);
    _eye->setFocusPolicy(Qt::TabFocus);
    static_cast<QHBoxLayout*>(_box->layout())->insertWidget(2, _eye, 0, Qt::AlignVCenter);
    setObscured(true);
    onLocaleChanged(_eye, [this] { setObscured(_obscured); });
}

void AuthField::setObscured(bool obscured)
{
    _obscured = obscured;
    _edit->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    if (_eye) {
        _eye->setCodePoint(obscured ? 0xF4A1 : 0xF4A0);
        // Named by what a press does.
        _eye->setAccessibleName(obscured ? l10n().showPassword() : l10n().hidePassword());
    }
}

void AuthField::setTrailing(QWidget* widget)
{
    _trailingHolder->layout()->addWidget(widget);
    _trailingHolder->show();
}

bool AuthField::validate()
{
    _error = _validator ? _validator(text()) : std::nullopt;
    _message->setText(_error.value_or(QString()));
    _message->setVisible(_error.has_value());
    update();
    return !_error;
}

void AuthField::clearError()
{
    _error.reset();
    _message->hide();
    update();
}

void AuthField::setFilled(bool filled)
{
    _filled = filled;
    _box->layout()->setContentsMargins(filled ? 20 : 14, 0, 6, 0);
    _box->setMinimumHeight(filled ? 58 : 56);
    update();
}

QRectF AuthField::frameRect() const
{
    return QRectF(_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
}

bool AuthField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AuthField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void AuthField::restyle()
{
    const ColorScheme& s = colorScheme();
    const TextTheme& t = textTheme();
    QFont above = t.bodyLarge;
    above.setPixelSize(16);
    above.setWeight(QFont::Medium);
    _above->setFont(above);
    setTextColor(_above, s.onSurface);
    _edit->setFont(t.bodyLarge);
    _message->setFont(t.bodySmall);
    setTextColor(_message, s.error);
    _icon->setColor(s.onSurfaceVariant);
    if (_eye)
        _eye->setColor(s.primary);
    update();
}

void AuthField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    FieldOutline outlineLook;
    outlineLook.frame = frameRect();
    outlineLook.label = _labelAbove ? QString() : _label;
    outlineLook.radius = _filled ? 16.0 : radius;
    outlineLook.fill = _filled ? s.surfaceContainerHighest : fillColour();
    outlineLook.idleBorder = _filled ? fixedColors::blackAt(0) : s.outline;
    outlineLook.focused = _edit->hasFocus();
    outlineLook.error = _error.has_value();
    outlineLook.enabled = isEnabled();
    paintFieldOutline(painter, outlineLook);
}

} // namespace karvo

#include "moc_auth_field.cpp"
