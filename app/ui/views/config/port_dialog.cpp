#include "ui/views/config/port_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/views/config/strict_int.h"
#include "ui/views/kit/animated_height_box.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text_field.h"

namespace karvo {

namespace {

// The further ports open and shut along an ease-out (quadratic) curve.
constexpr Cubic portsCurve { 0.25, 0.46, 0.45, 0.94 };

int ClashConfig::*const portMembers[5] { &ClashConfig::mixedPort, &ClashConfig::port, &ClashConfig::socksPort,
    &ClashConfig::redirPort, &ClashConfig::tproxyPort };

const char* const portNames[5] { "mixedPort", "port", "socksPort", "redirPort", "tproxyPort" };

} // namespace

QString PortDialog::label(int index)
{
    switch (index) {
    case 0:
        return l10n().mixedPort();
    case 1:
        return l10n().port();
    case 2:
        return l10n().socksPort();
    case 3:
        return l10n().redirPort();
    default:
        return l10n().tproxyPort();
    }
}

std::optional<QString> PortDialog::validatePort(
    const QString& label, const QString& text, const std::array<QString, 5>& texts, int index)
{
    const StrictInt parsed = parseStrictInt(text);
    if (text.isEmpty())
        return l10n().emptyTip(label);
    if (parsed.status == StrictInt::Status::empty || parsed.status == StrictInt::Status::notNumber)
        return l10n().numberTip(label);
    if (!parsed.ok() || parsed.value < minPort || parsed.value > maxPort)
        return l10n().portTip(label);
    // Ports are compared as numbers: "8080" and "08080" are one port.
    for (int i = 0; i < int(texts.size()); ++i) {
        if (i == index)
            continue;
        const StrictInt other = parseStrictInt(texts[i]);
        if (other.ok() && other.value == parsed.value)
            return l10n().portConflictTip();
    }
    return std::nullopt;
}

PortDialog::PortDialog(AppController& controller, QWidget* parent)
    : CommonDialog(l10n().port(), new QWidget, {}, std::nullopt, parent)
    , _controller(controller)
    , _more(new QWidget)
    , _expandIcon(new CommonExpandIcon(false))
{
    const ClashConfig patch = controller.ref().settings().patchClashConfig.value();
    auto* form = child();
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(24);
    auto* moreColumn = new QVBoxLayout(_more);
    // The 24 above the first further port opens and shuts with them.
    moreColumn->setContentsMargins(0, 24, 0, 0);
    moreColumn->setSpacing(24);
    for (int i = 0; i < 5; ++i) {
        auto* field = new TextField(QString::number(patch.*portMembers[i]), 1, 1);
        field->setObjectName(QString::fromLatin1(portNames[i]));
        field->setLabel(label(i));
        field->setAutovalidate(true);
        field->setValidator([this, i](const QString& text) { return validatePort(label(i), text, texts(), i); });
        connect(field, &TextField::submitted, this, [this] { handleUpdate(); });
        // Typing in one port checks every shown one: a clash shows under both ports and goes
        // from both once one of them is changed.
        connect(field, &TextField::textEdited, this, [this, i] {
            for (int other = 0; other < (_expanded ? 5 : 1); ++other) {
                if (other != i)
                    _fields[size_t(other)]->validate();
            }
        });
        _fields[size_t(i)] = field;
        if (i == 0)
            column->addWidget(field);
        else
            moreColumn->addWidget(field);
    }
    column->setSpacing(0);
    _moreBox = new AnimatedHeightBox(_more, 200, portsCurve, false);
    connect(_moreBox, &AnimatedHeightBox::heightChanged, this, [this] { adjustSize(); });
    column->addWidget(_moreBox);

    auto* toggle = new IconButton(0, QString(), [this] { handleMore(); });
    toggle->setObjectName(QStringLiteral("more"));
    _moreToggle = toggle;
    toggle->setAccessibleName(l10n().expandPanel());
    toggle->setCheckable(true);
    toggle->setChecked(true); // the tonal look
    connect(toggle, &QAbstractButton::clicked, toggle, [toggle] { toggle->setChecked(true); });
    auto* toggleLayout = new QHBoxLayout(toggle);
    toggleLayout->setContentsMargins(8, 8, 8, 8);
    toggleLayout->addWidget(_expandIcon);
    _expandIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* reset = makeButton(
        l10n().reset(), QStringLiteral("text"), [this] { runDetached(handleReset(), QStringLiteral("reset ports")); });
    reset->setObjectName(QStringLiteral("reset"));
    auto* submit = makeButton(l10n().submit(), QStringLiteral("text"), [this] { handleUpdate(); });
    submit->setObjectName(QStringLiteral("submit"));
    auto* bar = new QWidget;
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(4);
    barRow->addWidget(toggle);
    barRow->addStretch(1);
    barRow->addWidget(reset);
    barRow->addWidget(submit);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setActions({ bar });
    // The bar spans the whole action area: the toggle at the start, the buttons at the end.
    if (auto* actionsRow = qobject_cast<QHBoxLayout*>(bar->parentWidget()->layout())) {
        for (int i = 0; i < actionsRow->count(); ++i)
            actionsRow->setStretch(i, actionsRow->itemAt(i)->widget() == bar ? 1 : 0);
    }
}

std::array<QString, 5> PortDialog::texts() const
{
    std::array<QString, 5> out;
    for (size_t i = 0; i < _fields.size(); ++i)
        out[i] = _fields[i] ? _fields[i]->text() : QString();
    return out;
}

void PortDialog::handleMore()
{
    _expanded = !_expanded;
    _expandIcon->setExpanded(_expanded);
    _moreToggle->setAccessibleName(_expanded ? l10n().collapsePanel() : l10n().expandPanel());
    _moreBox->setOpen(_expanded);
}

void PortDialog::handleUpdate()
{
    bool valid = _fields[0]->validate();
    if (_expanded) {
        for (size_t i = 1; i < _fields.size(); ++i)
            valid = _fields[i]->validate() && valid;
    }
    if (!valid)
        return;
    // Hidden fields are not checked as ports, but only whole numbers are ever stored: a hidden
    // field that holds anything else is shown again with its message.
    std::array<int, 5> ports {};
    for (size_t i = 0; i < _fields.size(); ++i) {
        const std::optional<int> port = strictInt(_fields[i]->text(), 0, 65535);
        if (!port) {
            if (!_expanded)
                handleMore();
            _fields[i]->validate();
            return;
        }
        ports[i] = *port;
    }
    _controller.ref().settings().patchClashConfig.update([ports](const ClashConfig& patch) {
        ClashConfig next = patch;
        for (size_t i = 0; i < ports.size(); ++i)
            next.*portMembers[i] = ports[i];
        return next;
    });
    popRoute(this);
}

QCoro::Task<> PortDialog::handleReset()
{
    auto alive = guard(this);
    AppController& controller = _controller;
    auto asking = controller.state().showMessage(l10n().tip(), l10n().resetTip());
    const auto confirmed = co_await std::move(asking);
    if (confirmed != true)
        co_return;
    controller.ref().settings().patchClashConfig.update([](const ClashConfig& patch) {
        ClashConfig next = patch;
        const ClashConfig defaults;
        for (int ClashConfig::*member : portMembers)
            next.*member = defaults.*member;
        return next;
    });
    if (alive)
        popRoute(alive.get());
}

QCoro::Task<> showPortDialog(const QWidget* context, AppController& controller)
{
    co_await showDialog(context, new PortDialog(controller));
}

} // namespace karvo

#include "moc_port_dialog.cpp"
