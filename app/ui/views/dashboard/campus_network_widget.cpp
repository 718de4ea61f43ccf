#include "ui/views/dashboard/campus_network_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/campus_network.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/navigation/ui_messages.h"
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/metrics.h"
#include "ui/theme/theme.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/context_ext.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/switch.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

const QColor warningRed = fixedColors::red;

// The frame of the self-closing message: no title, no buttons.
class MessageFrame : public QWidget
{
public:
    explicit MessageFrame(const QString& message)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 20, 24, 20);
        row->setSpacing(16);
        _icon = new IconView(Icons::checkCircle, 24);
        row->addWidget(_icon, 0, Qt::AlignVCenter);
        _text = new QLabel(message);
        _text->setWordWrap(true);
        row->addWidget(_text, 1);
        setFixedWidth(360);
        connect(&theme(), &Theme::changed, this, &MessageFrame::restyle);
        restyle();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorScheme().surfaceContainerHigh);
        painter.drawRoundedRect(rect(), metrics::radiusExtraLarge, metrics::radiusExtraLarge);
    }

private:
    void restyle()
    {
        _icon->setColor(colorScheme().primary);
        _text->setFont(textTheme().bodyMedium);
        setTextColor(_text, colorScheme().onSurfaceVariant);
        update();
    }

    IconView* _icon;
    QLabel* _text;
};

} // namespace

void showCampusMessage(const QWidget* context, const QString& message)
{
    auto* frame = new MessageFrame(message);
    const QPointer<MessageFrame> guard(frame);
    QTimer::singleShot(2000, frame, [guard] {
        if (guard)
            popRoute(guard);
    });
    ModalRoute::Options options;
    options.dismissible = false;
    runDetached(showDialog(context, frame, options), u"campusNetworkMessage"_s);
}

CampusNetworkWidget::CampusNetworkWidget(QWidget* parent, CampusNetwork* campus)
    : QWidget(parent)
    , _campus(campus ? *campus : CampusNetwork::instance())
    , _ref(_campus.controller().ref())
    , _switch(new Switch)
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    const QMarginsF base = baseInfoEdgeInsets();
    row->setContentsMargins(int(base.left()), 2, 8, 6);
    row->addStretch(1);
    // The padded tap target: a tap just above or below the track still turns it.
    _switch->setTapTarget(Switch::TapTarget::padded);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    _card = new CommonCard(body);
    _card->setRadius(14);
    _card->setOnPressed([] {});
    // The switch is the control; the card's press only ripples, so it is no Tab stop of its own.
    _card->setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);

    onLocaleChanged(this, [this] {
        _card->setInfo(Info { l10n().campusNetworkMode(), Icons::school });
        _switch->setAccessibleName(l10n().campusNetworkMode());
    });
    const auto resize = [this] { setFixedHeight(int(getWidgetHeight(1, theme().textScale()))); };
    connect(&theme(), &Theme::changed, this, resize);
    resize();

    connect(_switch, &QAbstractButton::toggled, this, &CampusNetworkWidget::onSwitchChanged);
    connect(&_ref.settings().patchClashConfig, &HolderBase::changed, this, &CampusNetworkWidget::refresh);
    connect(&_ref.settings().overrideDns, &HolderBase::changed, this, &CampusNetworkWidget::refresh);
    connect(&_campus, &CampusNetwork::runningChanged, this, &CampusNetworkWidget::refresh);
    refresh();
}

void CampusNetworkWidget::refresh()
{
    const QSignalBlocker block(_switch);
    _switch->setChecked(_campus.isOn());
    _switch->setEnabled(!_campus.isRunning());
}

void CampusNetworkWidget::onSwitchChanged(bool on)
{
    // The switch shows the settings, not the click: it moves once the change went through.
    refresh();
    runDetached(change(on), u"campusNetworkMode"_s);
}

QCoro::Task<> CampusNetworkWidget::change(bool on)
{
    const QPointer<CampusNetworkWidget> self(this);
    CampusNetwork* campus = &_campus;
    if (on) {
        auto confirm = _confirmEnableCampusNetwork();
        const bool confirmed = co_await confirm;
        if (!self || !confirmed)
            co_return;
        auto enable = campus->enable();
        const bool done = co_await enable;
        if (self && done)
            showCampusMessage(self, l10n().campusNetworkEnabled());
    } else {
        auto disable = campus->disable();
        const bool done = co_await disable;
        if (self && done)
            showCampusMessage(self, l10n().campusNetworkDisabled());
    }
}

QCoro::Task<bool> CampusNetworkWidget::_confirmEnableCampusNetwork()
{
    auto* dialog
        = static_cast<CommonDialog*>(buildMessageDialog(l10n().campusNetworkMode(), l10n().campusNetworkNote()));
    if (auto* text = qobject_cast<QLabel*>(dialog->child()))
        setTextColor(text, warningRed);
    auto shown = showDialog(this, dialog);
    const QVariant answer = co_await shown;
    co_return answer.isValid() && answer.toBool();
}

} // namespace karvo

#include "moc_campus_network_widget.cpp"
