#include "ui/pages/login/change_password_page.h"
#include "ui/pages/kit/action_runner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/guard.h"
#include "common/print.h"
#include "common/task.h"
#include "controller/app_controller.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "providers/provider_container.h"
#include "service/account_state.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/route.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/auth_pages.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/material_texts.h"
#include "ui/widgets/page_widgets.h"

using namespace Qt::StringLiterals;

namespace karvo {

namespace {

constexpr qint64 subscriptionProfileId = 999999;

// The round badge over the form.
class Badge : public QWidget
{
public:
    explicit Badge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(48 + 32, 48 + 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& s = colorScheme();
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.primaryContainer);
        painter.drawEllipse(QRectF(rect()));
        paintIcon(painter, QRectF(16, 16, 48, 48), Icons::password, s.primary);
    }
};

} // namespace

ChangePasswordPage::ChangePasswordPage(QWidget* parent)
    : ChangePasswordPage(LoginController::Services::global(), parent)
{ }

ChangePasswordPage::ChangePasswordPage(LoginController::Services services, QWidget* parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _change(new ActionRunner(this))
{
    setObjectName(u"ChangePasswordPage"_s);
    build();
    connect(_change, &ActionRunner::busyChanged, this,
        [this](bool busy) { _submit->setState(busy ? AuthButton::State::loading : AuthButton::State::action); });
    onLocaleChanged(this, [this] { retranslate(); });
    connect(&theme(), &Theme::changed, this, &ChangePasswordPage::restyle);
    restyle();
}

ChangePasswordPage::~ChangePasswordPage() = default;

void ChangePasswordPage::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* appBar = new QWidget(this);
    appBar->setFixedHeight(64);
    auto* barRow = new QHBoxLayout(appBar);
    barRow->setContentsMargins(8, 8, 16, 8);
    barRow->setSpacing(8);
    _back = new IconButton(
        Icons::arrowBack, QString(), [this] { popRoute(this); }, appBar);
    barRow->addWidget(_back);
    _appBarTitle = new QLabel(appBar);
    barRow->addWidget(_appBarTitle, 1);
    outer->addWidget(appBar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only a frame around the form: Tab goes from field to field.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* centring = new QHBoxLayout(inner);
    centring->setContentsMargins(24, 32, 24, 32);
    centring->addStretch(1);
    auto* form = new QWidget(inner);
    form->setMaximumWidth(480);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    centring->addWidget(form, 100);
    centring->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    _badge = new Badge(form);
    column->addWidget(_badge, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    _title = new QLabel(form);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    column->addWidget(_title);
    column->addSpacing(8);
    _hint = new QLabel(form);
    _hint->setAlignment(Qt::AlignCenter);
    _hint->setWordWrap(true);
    column->addWidget(_hint);
    column->addSpacing(32);

    auto field = [&](char32_t icon) {
        auto* f = new AuthField(icon, form);
        f->setFilled(true);
        f->setObscurable();
        f->setEyeShowsState(true);
        // The label sits in the field.
        f->setLabelAbove(false);
        column->addWidget(f);
        return f;
    };
    _current = field(Icons::lockCurrent);
    _current->setValidator(auth::validateCurrentPassword);
    column->addSpacing(16);
    _new = field(Icons::lock);
    _new->setValidator(auth::validateNewPassword);
    column->addSpacing(16);
    _confirm = field(Icons::lockReset);
    _confirm->setValidator([this](const QString& text) { return auth::validateConfirmPassword(text, _new->text()); });
    column->addSpacing(32);
    connect(_current, &AuthField::submitted, _new, qOverload<>(&QWidget::setFocus));
    connect(_new, &AuthField::submitted, _confirm, qOverload<>(&QWidget::setFocus));
    connect(_confirm, &AuthField::submitted, this, [this] { runDetached(handleSubmit(), u"changePassword"_s); });

    _submit = new AuthButton(Icons::saveConfirm, form);
    _submit->setLook(AuthButton::Look::gradient);
    _submit->setIconFirst(true);
    connect(_submit, &QPushButton::clicked, this, [this] { runDetached(handleSubmit(), u"changePassword"_s); });
    column->addWidget(_submit);
    column->addStretch(1);
}

void ChangePasswordPage::restyle()
{
    const ColorScheme& s = colorScheme();
    QFont bar = textTheme().titleLarge;
    _appBarTitle->setFont(bar);
    setTextColor(_appBarTitle, s.onSurface);
    QFont title = textTheme().headlineSmall;
    title.setWeight(QFont::Bold);
    _title->setFont(title);
    setTextColor(_title, s.onSurface);
    _hint->setFont(textTheme().bodyMedium);
    setTextColor(_hint, s.onSurfaceVariant);
    _badge->update();
}

void ChangePasswordPage::retranslate()
{
    const AppLocalizations& l = l10n();
    _appBarTitle->setText(l.changePassword());
    _back->setToolTip(MaterialTexts::back());
    _back->setAccessibleName(MaterialTexts::back());
    _title->setText(l.changePassword());
    _hint->setText(l.pleaseInputCurrentAndNewPassword());
    _current->setLabel(l.currentPassword());
    _current->setHint(l.pleaseInputCurrentPassword());
    _new->setLabel(l.newPassword());
    _new->setHint(l.pleaseInputNewPassword());
    _confirm->setLabel(l.confirmNewPassword());
    _confirm->setHint(l.inputNewPasswordAgain());
    _submit->setLabel(l.confirmModify());
}

bool ChangePasswordPage::isLoading() const
{
    return _change->isBusy();
}

QCoro::Task<> ChangePasswordPage::handleSubmit()
{
    if (isLoading())
        co_return;
    bool valid = _current->validate();
    valid = _new->validate() && valid;
    valid = _confirm->validate() && valid;
    if (!valid)
        co_return;
    auto change = _change->run(_s.api->changePassword(_current->text(), _new->text()),
        ActionFailure::message().lasting(std::chrono::seconds(4)));
    const std::optional<bool> changed = co_await std::move(change);
    // Changed means the page is still there: a page closed meanwhile leaves the sign-in alone.
    if (!changed.value_or(false))
        co_return;
    const auto alive = guard(this);
    // Busy until the sign-out is done.
    ActionRunner::Hold busy = _change->hold();
    showSnackBar(this, l10n().changePasswordSuccess(), std::nullopt, std::chrono::seconds(4));
    co_await signOutAfterChange(_s.api);
    if (!alive)
        co_return;
    busy.release();
    backToSignIn(this);
}

QCoro::Task<> ChangePasswordPage::signOutAfterChange(ApiService* api)
{
    AppController& controller = appController();
    if (controller.isBound()) {
        const QList<Profile> profiles = controller.ref().database().profiles().value();
        const bool present = std::any_of(
            profiles.begin(), profiles.end(), [](const Profile& p) { return p.id == subscriptionProfileId; });
        if (present) {
            // Not a service call the runner could word: a profile that stays must not stop the
            // sign-out; the database refusing it is said by a notification.
            try {
                co_await controller.deleteProfile(subscriptionProfileId);
                commonPrint().log(u"已清除订阅配置文件"_s);
            } catch (const std::exception& error) {
                commonPrint().log(u"清除订阅配置失败: "_s + QString::fromUtf8(error.what()));
                controller.tellNotStored(std::current_exception());
            }
        }
    }
    co_await api->clearSavedToken();
    accountState().clear();
    if (controller.isBound())
        controller.updateTray();
}

} // namespace karvo

#include "moc_change_password_page.cpp"
