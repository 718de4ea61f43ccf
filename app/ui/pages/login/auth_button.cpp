#include "ui/pages/login/auth_button.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/progress.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

constexpr int buttonHeight = 56;

void paintShadow(QPainter& painter, const QRectF& rect, double radius, double blur, double dy, QColor color)
{
    const int steps = 6;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
        const double grow = blur * i / steps;
        const QColor c = withOpacity(color, 0.35 * (1.0 - double(i - 1) / steps));
        painter.setBrush(c);
        painter.drawRoundedRect(rect.translated(0, dy).adjusted(-grow / 2, -grow / 2, grow / 2, grow / 2),
            radius + grow / 2, radius + grow / 2);
    }
    painter.restore();
}

} // namespace

// ---- AuthButton ---------------------------------------------------------------------------------

AuthButton::AuthButton(char32_t icon, QWidget* parent)
    : QPushButton(parent)
    , _icon(icon)
    , _spinner(new CircularProgressIndicator(24, 2.5, this))
    , _smallSpinner(new CircularProgressIndicator(16, 2, this))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(buttonHeight + 8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _spinner->setColor(fixedColors::white);
    _smallSpinner->setColor(fixedColors::white);
    _spinner->hide();
    _smallSpinner->hide();
}

void AuthButton::setLabel(const QString& label)
{
    _label = label;
    setAccessibleName(label);
    update();
}

void AuthButton::setBusyLabel(const QString& label)
{
    _busyLabel = label;
    update();
}

void AuthButton::setIconFirst(bool first)
{
    _iconFirst = first;
    update();
}

void AuthButton::setLook(Look look)
{
    _look = look;
    update();
}

void AuthButton::setState(State state)
{
    _state = state;
    setEnabled(state == State::action);
    setCursor(state == State::action ? Qt::PointingHandCursor : Qt::ArrowCursor);
    _spinner->setVisible(state == State::loading);
    _smallSpinner->setVisible(state == State::loadingConfig);
    placeSpinners();
    update();
}

QSize AuthButton::sizeHint() const
{
    return { 240, buttonHeight + 8 };
}

QSize AuthButton::minimumSizeHint() const
{
    return { 120, buttonHeight + 8 };
}

void AuthButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeSpinners();
}

void AuthButton::placeSpinners()
{
    const QRect face(0, 0, width(), buttonHeight);
    _spinner->move(face.center() - QPoint(12, 12) + QPoint(1, 1));
    QFont font = textTheme().labelLarge;
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(_busyLabel);
    const int total = 16 + 8 + textWidth;
    _smallSpinner->move(face.center().x() - total / 2, face.center().y() - 8 + 1);
}

void AuthButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QRectF face(0, 0, width(), buttonHeight);
    const double radius = _look == Look::gradient ? 16 : 12;
    const bool busy = _state != State::action;

    if (_look == Look::gradient) {
        const QColor glow = withOpacity(s.primary, 0.16);
        paintShadow(painter, face, radius, 12, 6, glow);
        QColor end = s.primary;
        end.setBlue(std::min(255, end.blue() + 40));
        QLinearGradient sweep(face.topLeft(), face.topRight());
        sweep.setColorAt(0, s.primary);
        sweep.setColorAt(1, end);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sweep);
    } else {
        paintShadow(painter, face, radius, 6, 2, fixedColors::blackAt(90));
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.primary);
    }
    painter.drawRoundedRect(face, radius, radius);
    if (busy) {
        // A quieter face while the button waits.
        painter.setBrush(fixedColors::whiteAt(40));
        painter.drawRoundedRect(face, radius, radius);
    } else {
        paintStateLayer(painter, face, radius, fixedColors::white, widgetState(this));
        if (hasFocus()) {
            painter.setPen(QPen(s.onPrimary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(face.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
        }
    }

    if (_state == State::loading)
        return;
    const QColor content = s.onPrimary;
    if (_state == State::loadingConfig) {
        QFont font = textTheme().labelLarge;
        font.setPixelSize(14);
        font.setWeight(QFont::Medium);
        painter.setFont(font);
        painter.setPen(content);
        const int textWidth = QFontMetrics(font).horizontalAdvance(_busyLabel);
        const QRectF text(
            face.center().x() - (16 + 8 + textWidth) / 2.0 + 24, face.top(), textWidth + 2, face.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, _busyLabel);
        return;
    }
    QFont font = textTheme().titleLarge;
    font.setPixelSize(18);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    painter.setFont(font);
    const QFontMetricsF fm(font);
    const double textWidth = std::min(fm.horizontalAdvance(_label), face.width() - 80);
    const double iconSize = 20;
    const double total = textWidth + 8 + iconSize;
    double x = face.center().x() - total / 2;
    const QString shown = fm.elidedText(_label, Qt::ElideRight, textWidth + 1);
    auto drawIcon = [&] {
        paintIcon(painter, QRectF(x, face.center().y() - iconSize / 2, iconSize, iconSize), _icon, content);
        x += iconSize + 8;
    };
    if (_iconFirst)
        drawIcon();
    painter.setPen(content);
    painter.drawText(QRectF(x, face.top(), textWidth + 2, face.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    x += textWidth + 8;
    if (!_iconFirst)
        drawIcon();
}

// ---- CornerBox ----------------------------------------------------------------------------------

CornerBox::CornerBox(QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    // Room for the shadow below.
    row->setContentsMargins(2, 2, 2, 6);
    row->setSpacing(0);
    child->setParent(this);
    row->addWidget(child);
}

void CornerBox::setFill(QColor fill)
{
    _fill = fill;
    update();
}

void CornerBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -6);
    paintShadow(painter, box, 12, 4, 2, fixedColors::blackAt(26 * 3));
    QColor fill = _fill.value_or(fixedColors::whiteAt(51));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
}

QWidget* makeBackButton(std::function<void()> onPressed)
{
    auto* back = new IconButton(Icons::arrowBack, QString(), std::move(onPressed));
    back->setColor(fixedColors::white);
    onLocaleChanged(back, [back] {
        back->setToolTip(l10n().backToLogin());
        back->setAccessibleName(l10n().backToLogin());
    });
    return new CornerBox(back);
}

QColor subtitleColour()
{
    return theme().isDark() ? colorScheme().onSurfaceVariant : fixedColors::grey600;
}

} // namespace karvo

#include "moc_auth_button.cpp"
