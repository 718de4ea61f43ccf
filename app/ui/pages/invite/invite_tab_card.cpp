#include "ui/pages/invite/invite_tab_card.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"

using namespace Qt::StringLiterals;

namespace karvo {

InviteTabCard::InviteTabCard(
    QWidget* codes, QWidget* records, int current, std::function<void(int index)> onChosen, QWidget* parent)
    : InviteCard(parent)
    , _tabs(new QStackedWidget)
{
    const AppLocalizations& l = l10n();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(0);
    const std::pair<QString, char32_t> tabs[2]
        = { { l.inviteCodeList(), Icons::confirmationNumber }, { l.commissionRecords(), Icons::receipt } };
    for (int i = 0; i < 2; ++i) {
        auto* button = makeButton(
            tabs[i].first, u"text"_s, [onChosen, i] { onChosen(i); }, tabs[i].second);
        button->setObjectName(i == 0 ? u"codesTab"_s : u"recordsTab"_s);
        button->setCheckable(true);
        button->setMinimumHeight(44);
        _buttons[i] = button;
        bar->addWidget(button, 1);
    }
    column->addLayout(bar);
    // The underline of the chosen tab.
    auto* underline = new QWidget;
    underline->setFixedHeight(3);
    auto* underlineRow = new QHBoxLayout(underline);
    underlineRow->setContentsMargins(8, 0, 8, 0);
    underlineRow->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        _underline[i] = new SurfaceBox(fixedColor(Qt::transparent), 1.5);
        underlineRow->addWidget(_underline[i], 1);
    }
    column->addWidget(underline);
    auto* divider = new SurfaceBox(colorRole(&ColorScheme::outlineVariant, 0.3), 0);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    _tabs->setFixedHeight(380);
    _tabs->addWidget(codes);
    _tabs->addWidget(records);
    column->addWidget(_tabs);
    setCurrent(current);
    connect(&theme(), &Theme::changed, this, [this] { setCurrent(_current); });
}

void InviteTabCard::setCurrent(int index)
{
    _current = index;
    for (int i = 0; i < 2; ++i) {
        _buttons[i]->setChecked(i == index);
        // The buttons' common style sets their type; the tab labels are smaller, the chosen bolder.
        _buttons[i]->setStyleSheet(
            u"font-size: %1px; font-weight: %2;"_s.arg(qRound(12 * theme().textScale())).arg(i == index ? 600 : 400));
        _underline[i]->setFill(i == index ? colorRole(&ColorScheme::primary) : fixedColor(Qt::transparent));
    }
    _tabs->setCurrentIndex(index);
}

} // namespace karvo

#include "moc_invite_tab_card.cpp"
