#include "ui/navigation/snack_bar.h"

#include <deque>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "ui/navigation/overlay.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/accessible_names.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

struct Message
{
    QString text;
    std::optional<SnackBarAction> action;
    std::chrono::milliseconds duration;
    std::optional<QColor> background;
    SnackBarPlacement placement;
};

// The bar and its queue live as a child of the window.
class SnackBarHost final : public QWidget
{
public:
    explicit SnackBarHost(QWidget* window)
        : QWidget(window)
        , _label(new QLabel(this))
        , _button(new QPushButton(this))
    {
        setObjectName(QStringLiteral("karvoSnackBar"));
        // Above every dialog and sheet, including those that open after it.
        setProperty("messageLayer", true);
        setAttribute(Qt::WA_StyledBackground, false);
        // Read out by a screen reader as each message shows: it never takes the keyboard's focus.
        markAsNotification(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 6, 8, 6);
        layout->setSpacing(8);
        _label->setWordWrap(true);
        layout->addWidget(_label, 1);
        layout->addWidget(_button);
        hide();
        window->installEventFilter(this);
        _timer.setSingleShot(true);
        connect(&_timer, &QTimer::timeout, this, &SnackBarHost::next);
        connect(_button, &QPushButton::clicked, this, [this] {
            auto action = _current ? _current->action : std::nullopt;
            next();
            if (action && action->onPressed)
                action->onPressed();
        });
        connect(&theme(), &Theme::changed, this, &SnackBarHost::restyle);
        restyle();
    }

    static SnackBarHost* of(QWidget* window, bool create)
    {
        if (!window)
            return nullptr;
        auto* host = window->findChild<SnackBarHost*>(QStringLiteral("karvoSnackBar"), Qt::FindDirectChildrenOnly);
        if (!host && create)
            host = new SnackBarHost(window);
        return host;
    }

    void enqueue(Message message)
    {
        _queue.push_back(std::move(message));
        if (!_current)
            next();
    }

    QString currentText() const { return _current ? _current->text : QString(); }
    std::optional<QColor> currentBackground() const { return _current ? _current->background : std::nullopt; }

    QStringList texts() const
    {
        QStringList texts;
        if (_current)
            texts << _current->text;
        for (const Message& message : _queue)
            texts << message.text;
        return texts;
    }

    void clear()
    {
        _queue.clear();
        next();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_current && _current->background ? *_current->background : colorScheme().inverseSurface);
        const double radius
            = _current && _current->placement.fixed ? _current->placement.radius : double(metrics::radiusExtraSmall);
        painter.drawRoundedRect(rect(), radius, radius);
    }

private:
    void restyle()
    {
        const ColorScheme& s = colorScheme();
        const bool coloured = _current && _current->background;
        // On the scheme's own error colour its ink for it reads in light and dark alike (white
        // would not on a dark scheme's pale error colour).
        const bool onError = coloured && *_current->background == s.error;
        const QColor ink = onError ? s.onError : coloured ? fixedColors::white : s.onInverseSurface;
        setTextColor(_label, ink);
        _label->setFont(textTheme().bodyMedium);
        _button->setProperty("variant", coloured ? QStringLiteral("onColour") : QStringLiteral("inverse"));
        _button->style()->unpolish(_button);
        _button->style()->polish(_button);
        update();
    }

    void next()
    {
        _timer.stop();
        if (_queue.empty()) {
            _current.reset();
            hide();
            return;
        }
        _current = std::move(_queue.front());
        _queue.pop_front();
        _label->setText(_current->text);
        restyle();
        _button->setVisible(_current->action.has_value());
        if (_current->action)
            _button->setText(_current->action->label);
        place();
        announce(this, _current->text);
        show();
        raise();
        _timer.start(_current->duration);
    }

    void place()
    {
        auto* window = parentWidget();
        const bool fixed = _current && _current->placement.fixed;
        const int width = fixed ? window->width() : std::min(window->width() - 24, 560);
        const int height = std::max(48, heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height());
        setGeometry((window->width() - width) / 2, window->height() - height - (fixed ? 0 : 16), width, height);
    }

    QLabel* _label;
    QPushButton* _button;
    QTimer _timer;
    std::optional<Message> _current;
    std::deque<Message> _queue;
};

} // namespace

void showSnackBar(const QWidget* context, const QString& text, std::optional<SnackBarAction> action,
    std::chrono::milliseconds duration, std::optional<QColor> background, SnackBarPlacement placement)
{
    if (text.isEmpty())
        return;
    if (auto* host = SnackBarHost::of(overlayWindow(context), true))
        host->enqueue({ text, std::move(action), duration, background, placement });
}

void clearSnackBars(const QWidget* context)
{
    if (auto* host = SnackBarHost::of(overlayWindow(context), false))
        host->clear();
}

QString currentSnackBarText(const QWidget* context)
{
    auto* host = SnackBarHost::of(overlayWindow(context), false);
    return host ? host->currentText() : QString();
}

QStringList snackBarTexts(const QWidget* context)
{
    auto* host = SnackBarHost::of(overlayWindow(context), false);
    return host ? host->texts() : QStringList();
}

std::optional<QColor> currentSnackBarBackground(const QWidget* context)
{
    auto* host = SnackBarHost::of(overlayWindow(context), false);
    return host ? host->currentBackground() : std::nullopt;
}

} // namespace karvo
