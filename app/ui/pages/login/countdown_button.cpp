#include "ui/pages/login/countdown_button.h"

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/theme.h"
#include "ui/widgets/state_layer.h"

namespace karvo {

namespace {

QColor grey()
{
    return fixedColors::grey;
}

} // namespace

CountdownButton::CountdownButton(Clock& clock, QWidget* parent)
    : QPushButton(parent)
    , _clock(clock)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&theme(), &Theme::changed, this, &CountdownButton::refresh);
    onLocaleChanged(this, [this] { refresh(); });
}

CountdownButton::~CountdownButton()
{
    if (_timer)
        _clock.cancel(*_timer);
}

void CountdownButton::start(int seconds)
{
    if (_timer)
        _clock.cancel(*_timer);
    _isCountingDown = true;
    _countdown = seconds;
    _timer = _clock.callLater(1000, this, [this] { tick(); });
    refresh();
}

void CountdownButton::tick()
{
    _timer.reset();
    if (_countdown > 0) {
        --_countdown;
        _timer = _clock.callLater(1000, this, [this] { tick(); });
    } else {
        _isCountingDown = false;
    }
    refresh();
}

void CountdownButton::setBusy(bool busy)
{
    _busy = busy;
    refresh();
}

QString CountdownButton::shownText() const
{
    if (_isCountingDown)
        return l10n().countdownSeconds(_countdown);
    return l10n().send();
}

void CountdownButton::refresh()
{
    setEnabled(!_isCountingDown && !_busy);
    setText(shownText());
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

QSize CountdownButton::sizeHint() const
{
    QFont font = textTheme().labelLarge;
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    const QFontMetrics fm(font);
    // Wide enough for the longest countdown, so the field does not jump each second.
    int widest = fm.horizontalAdvance(l10n().send());
    for (int seconds = 0; seconds <= defaultSeconds; ++seconds)
        widest = std::max(widest, fm.horizontalAdvance(l10n().countdownSeconds(seconds)));
    return { widest + 24, 36 };
}

void CountdownButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& s = colorScheme();
    const QColor ink = _isCountingDown ? grey() : (isEnabled() ? s.primary : grey());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, withOpacity(ink, 0.1));
    paintStateLayer(painter, shape, ink, widgetState(this));
    if (hasFocus()) {
        painter.setPen(QPen(s.primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
    QFont font = textTheme().labelLarge;
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, shownText());
}

} // namespace karvo

#include "moc_countdown_button.cpp"
