#include "ui/pages/login/auth_form_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/error.h"
#include "common/guard.h"
#include "controller/auth_forms.h"
#include "l10n/app_localizations.h"
#include "service/api_service.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/snack_bar.h"
#include "ui/pages/login/auth_button.h"
#include "ui/pages/login/auth_field.h"
#include "ui/pages/login/countdown_button.h"
#include "ui/pages/login/error_banner.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/page_widgets.h"

using namespace Qt::StringLiterals;

namespace karvo {

void AuthFormColumn::addGap()
{
    auto* spacer = new QWidget(body);
    *gaps << spacer;
    column->addWidget(spacer);
}

void AuthFormColumn::add(QWidget* widget)
{
    column->addWidget(widget);
}

AuthFormColumn startAuthForm(QList<QWidget*>& gaps)
{
    AuthFormColumn form;
    form.gaps = &gaps;
    form.body = new QWidget;
    form.column = new QVBoxLayout(form.body);
    form.column->setContentsMargins(0, 0, 0, 0);
    form.column->setSpacing(0);
    form.title = new QLabel(form.body);
    form.title->setWordWrap(true);
    form.add(form.title);
    form.addGap(); // 0: under the title
    form.subtitle = new QLabel(form.body);
    form.subtitle->setWordWrap(true);
    form.add(form.subtitle);
    form.addGap(); // 1: above the banner
    form.banner = new ErrorBanner(form.body);
    form.add(form.banner);
    return form;
}

AuthField* addEmailCodeRow(AuthFormColumn& form, Clock& clock, CountdownButton*& send)
{
    auto* field = new AuthField(0xF34C, form.body);
    send = new CountdownButton(clock, field);
    field->setTrailing(send);
    form.add(field);
    return field;
}

QLabel* addBackToLoginRow(AuthFormColumn& form, QWidget*& backToLogin, std::function<void()> onBack)
{
    auto* back = new QWidget(form.body);
    auto* row = new QHBoxLayout(back);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* text = new QLabel(back);
    row->addWidget(text);
    backToLogin = makeButton(QString(), u"text"_s, std::move(onBack));
    row->addWidget(backToLogin);
    row->addStretch(1);
    form.add(back);
    return text;
}

QCoro::Task<std::optional<QString>> sendEmailCode(QWidget* page, ApiService& api, QString email, CountdownButton* send)
{
    const auto alive = guard(page);
    try {
        auto request = api.sendEmailVerify(email);
        co_await std::move(request);
    } catch (const KarvoError& error) {
        co_return auth::userText(error.message());
    }
    if (alive) {
        send->start();
        showSnackBar(page, l10n().emailCodeSendSuccess(), std::nullopt, std::chrono::seconds(4));
    }
    co_return std::nullopt;
}

AuthFrame mountAuthForm(QWidget* page, QWidget* body, char32_t panelIcon, std::function<void()> onBack)
{
    AuthFrame frame;
    frame.layout = new AuthLayout(body, page);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame.layout);
    frame.layout->infoPanel()->setIcon(panelIcon);
    frame.heading = frame.layout->addNarrowHeading();
    frame.layout->setTopLeft(makeBackButton(std::move(onBack)));
    return frame;
}

void setAuthTitles(const AuthFormColumn& form, const AuthFrame& frame, const QString& title, const QString& subtitle)
{
    form.title->setText(title);
    form.subtitle->setText(subtitle);
    frame.heading.title->setText(title);
    frame.heading.subtitle->setText(subtitle);
    frame.layout->infoPanel()->setTitle(title);
}

void styleAuthTexts(const AuthFormColumn& form, const AuthLayout::Heading& heading, bool wide,
    const QColor& headingTitleColour, const QColor& headingSubtitleColour)
{
    form.title->setVisible(wide);
    form.subtitle->setVisible(wide);
    QFont title = textTheme().headlineLarge;
    title.setWeight(QFont::Bold);
    form.title->setFont(title);
    setTextColor(form.title, colorScheme().primary);
    form.subtitle->setFont(textTheme().bodyLarge);
    setTextColor(form.subtitle, subtitleColour());
    QFont headingFont = title;
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    heading.title->setFont(headingFont);
    setTextColor(heading.title, headingTitleColour);
    heading.subtitle->setFont(textTheme().titleMedium);
    setTextColor(heading.subtitle, headingSubtitleColour);
}

void styleBackToLoginRow(QLabel* text, QWidget* backToLogin)
{
    setTextColor(text, colorScheme().onSurfaceVariant);
    text->setFont(textTheme().bodyMedium);
    QFont link = textTheme().labelLarge;
    link.setWeight(QFont::DemiBold);
    backToLogin->setFont(link);
}

void sizeAuthGaps(const QList<QWidget*>& gaps, std::span<const int> sizes, bool wide)
{
    for (int i = 0; i < int(gaps.size()) && i < int(sizes.size()); ++i)
        gaps[i]->setFixedHeight(wide || i >= 2 ? sizes[i] : 0);
}

} // namespace karvo
