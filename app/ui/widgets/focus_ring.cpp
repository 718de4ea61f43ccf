#include "ui/widgets/focus_ring.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include "ui/theme/theme.h"

namespace karvo {

namespace {

// Room between a control and its ring, and the ring's width.
constexpr int ringOutset = 3;
constexpr double ringPenWidth = 2;

bool drawsOwnFocus(const QWidget* widget)
{
    if (widget->property("ownFocusIndicator").toBool())
        return true;
    // The style sheet gives the fields a focused border of their own.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget);
}

// Follows the focus and the last way the user moved it: a ring only after the keyboard did.
class FocusTracker : public QObject
{
public:
    FocusTracker()
        : QObject(QCoreApplication::instance())
    {
        _timer.setSingleShot(true);
        _timer.setInterval(0);
        connect(&_timer, &QTimer::timeout, this, &FocusTracker::refresh);
        qApp->installEventFilter(this);
    }

    QWidget* shownTarget() const { return _ring && _ring->isVisible() ? _ring->target() : nullptr; }

    void refresh()
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = _keyboard && focus && !drawsOwnFocus(focus) && focus->window() != focus
                && focus->size() != focus->window()->size()
            ? focus
            : nullptr;
        if (_ring && (!target || _ring->parentWidget() != target->window())) {
            _ring->setTarget(nullptr);
            _ring->hide();
        }
        if (!target)
            return;
        if (!_ring || _ring->parentWidget() != target->window()) {
            _ring = target->window()->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
            if (!_ring)
                _ring = new FocusRing(target->window());
        }
        _ring->setTarget(target);
        _ring->place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // The reason alone does not tell: a dialog puts its first field in focus "by Tab"
            // however it was opened. The keys and clicks that came before do.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ShortcutFocusReason)
                _keyboard = true;
            else if (reason == Qt::MouseFocusReason)
                _keyboard = false;
            _timer.start();
            break;
        }
        case QEvent::FocusOut:
            _timer.start();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (!_keyboard && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
                _keyboard = true;
                _timer.start();
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            if (_keyboard) {
                _keyboard = false;
                _timer.start();
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            // The target or one of its ancestors moved (a list scrolled, a sheet slid in).
            if (QWidget* target = shownTarget(); target && watched->isWidgetType()) {
                auto* widget = static_cast<QWidget*>(watched);
                if (widget == target || widget->isAncestorOf(target))
                    _timer.start();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QTimer _timer;
    QPointer<FocusRing> _ring;
    bool _keyboard = false;
};

QPointer<FocusTracker>& focusTracker()
{
    static QPointer<FocusTracker> instance;
    return instance;
}

} // namespace

FocusRing::FocusRing(QWidget* window)
    : QFocusFrame(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::setTarget(QWidget* target)
{
    _target = target;
}

void FocusRing::place()
{
    QWidget* window = parentWidget();
    if (!_target || !window || !_target->isVisible() || !_target->isEnabled()) {
        hide();
        return;
    }
    const QRect box(_target->mapTo(window, QPoint(0, 0)), _target->size());
    // The ring stands a little outside the control, but never outside what its ancestors show
    // (a row in a list, a button at a sheet's edge): there it runs along the visible edge.
    QRect ring = box.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
    for (QWidget* ancestor = _target->parentWidget(); ancestor && ancestor != window;
         ancestor = ancestor->parentWidget())
        ring &= QRect(ancestor->mapTo(window, QPoint(0, 0)), ancestor->size());
    if (ring.width() < 4 || ring.height() < 4) {
        hide();
        return;
    }
    const bool roomAround = ring == box.adjusted(-ringOutset, -ringOutset, ringOutset, ringOutset);
    _radius = radiusFor(_target) + (roomAround ? ringOutset : 0);
    setGeometry(ring);
    raise();
    show();
    update();
}

double FocusRing::radiusFor(const QWidget* widget)
{
    const QVariant own = widget->property("focusRingRadius");
    if (own.isValid())
        return own.toDouble();
    const double shortSide = std::min(widget->width(), widget->height());
    // Buttons are pills and circles; switches too.
    if (qobject_cast<const QAbstractButton*>(widget))
        return std::min(shortSide / 2, 20.0);
    return 4;
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colorScheme().secondary, ringPenWidth);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QRectF box
        = QRectF(rect()).adjusted(ringPenWidth / 2, ringPenWidth / 2, -ringPenWidth / 2, -ringPenWidth / 2);
    const double radius = std::min({ _radius, box.width() / 2, box.height() / 2 });
    painter.drawRoundedRect(box, radius, radius);
}

void installFocusRing()
{
    if (!focusTracker())
        focusTracker() = new FocusTracker;
}

QWidget* focusRingTarget()
{
    return focusTracker() ? focusTracker()->shownTarget() : nullptr;
}

} // namespace karvo

#include "moc_focus_ring.cpp"
