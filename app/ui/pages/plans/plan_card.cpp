#include "ui/pages/plans/plan_card.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/pages/kit/notice_html_view.h"
#include "ui/pages/kit/page_format.h"
#include "ui/pages/plans/plan_logic.h"
#include "ui/theme/icons.h"
#include "ui/theme/tints.h"
#include "ui/widgets/card_painter.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

// The card's body colour, also the colour its frame is painted in.
ColorRole bodyFill()
{
    return [](const ColorScheme& scheme) {
        return theme().isDark() ? scheme.surfaceContainerHighest : scheme.surfaceContainerLowest;
    };
}

QWidget* featureItem(char32_t icon, const QString& label, const QString& value)
{
    auto* iconBox = new SurfaceBox(colorRole(&ColorScheme::primary, 0.1), 8);
    iconBox->setFixedSize(36, 36);
    auto* iconLayout = new QVBoxLayout(iconBox);
    iconLayout->setContentsMargins(8, 8, 8, 8);
    auto* glyph = new IconView(icon, 20);
    glyph->setColor(colorScheme().primary);
    QObject::connect(&theme(), &Theme::changed, glyph, [glyph] { glyph->setColor(colorScheme().primary); });
    iconLayout->addWidget(glyph);

    auto* labelText = new ThemedLabel(label, fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onSurface, 0.7));
    labelText->setElided(true);
    auto* valueText
        = new ThemedLabel(value, fontRole(&TextTheme::titleMedium, QFont::Bold), colorRole(&ColorScheme::onSurface));
    valueText->setElided(true);
    auto* texts = columnOf({ labelText, valueText }, 2);
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(iconBox, 0, Qt::AlignVCenter);
    row->addWidget(texts, 1);
    return item;
}

} // namespace

PlanCard::PlanCard(const Plan& plan, bool narrow, std::function<void(qint64)> onBuy, QWidget* parent)
    : QWidget(parent)
    , _plan(plan)
{
    setObjectName(QStringLiteral("planCard"));
    const AppLocalizations& l = l10n();
    auto* layout = new QVBoxLayout(this);
    const QMargins room = shadowRoom();
    layout->setContentsMargins(room);
    layout->setSpacing(0);

    // Header band.
    auto* header = new SurfaceBox(colorRole(&ColorScheme::primaryContainer), 16);
    header->setCornerRadii(16, 0);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 16, 20, 16);
    headerRow->setSpacing(8);
    auto* name = new ThemedLabel(
        plan.name, fontRole(&TextTheme::titleMedium, QFont::Bold), colorRole(&ColorScheme::onPrimaryContainer));
    name->setWordWrap(true);
    name->setObjectName(QStringLiteral("planName"));
    headerRow->addWidget(name, 1, Qt::AlignVCenter);
    if (const auto price = planPriceInfo(plan)) {
        auto* priceText = new ThemedLabel(
            price->price, fontRole(&TextTheme::titleLarge, QFont::Bold), colorRole(&ColorScheme::onPrimaryContainer));
        priceText->setObjectName(QStringLiteral("planPrice"));
        auto* period = new ThemedLabel(
            price->period, fontRole(&TextTheme::bodySmall), colorRole(&ColorScheme::onPrimaryContainer, 0.8));
        period->setObjectName(QStringLiteral("planPeriod"));
        headerRow->addWidget(priceText, 0, Qt::AlignBaseline);
        headerRow->addSpacing(-4);
        headerRow->addWidget(period, 0, Qt::AlignBaseline);
    }
    layout->addWidget(header);

    // Body.
    auto* body = new SurfaceBox(bodyFill(), 16);
    body->setCornerRadii(0, 16);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* features = new QHBoxLayout;
    features->setSpacing(10);
    features->addWidget(
        featureItem(Icons::dataUsageDetail, l.trafficLimit(), formatPlanTraffic(plan.transferEnable)), 1);
    features->addWidget(featureItem(Icons::devices, l.deviceLimit(),
                            plan.deviceLimit ? QString::number(*plan.deviceLimit) : l.subjectToPackageDescription()),
        1);
    column->addLayout(features);
    column->addSpacing(10);
    if (plan.content && !plan.content->isEmpty()) {
        auto* box = new SurfaceBox(colorRole(&ColorScheme::surfaceContainerHighest, 0.6), 12);
        box->setBorder(colorRole(&ColorScheme::outline, 0.1), 1);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(12, 12, 12, 12);
        boxLayout->setSpacing(6);
        boxLayout->addWidget(new ThemedLabel(l.planContent(), fontRole(&TextTheme::labelLarge, QFont::Bold, 13),
            colorRole(&ColorScheme::onSurfaceVariant)));
        boxLayout->addWidget(buildContent(plan, narrow));
        column->addWidget(box, 1);
        column->addSpacing(16);
    } else {
        column->addSpacing(60);
    }
    _buy = new BusyButton(l.buy(), QStringLiteral("filled"), [this] {
        if (_onBuy)
            _onBuy(_plan.id);
    });
    _buy->setObjectName(QStringLiteral("buyButton"));
    _buy->setFixedHeight(44);
    _buy->setStyleSheet(QStringLiteral("QPushButton { border-radius: 10px; font-size: %1px; font-weight: bold; }")
                            .arg(qRound(16 * theme().textScale())));
    column->addWidget(_buy);
    layout->addWidget(body, 1);
    _onBuy = std::move(onBuy);
}

QWidget* PlanCard::buildContent(const Plan& plan, bool narrow)
{
    const QString& content = *plan.content;
    const int fontSize = narrow ? 13 : 14;
    if (const auto features = plan.features()) {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        for (const PlanFeature& feature : *features) {
            auto* mark = new IconView(feature.supported ? Icons::checkCircle : Icons::cancel, 14);
            mark->setObjectName(QStringLiteral("featureMark"));
            const bool supported = feature.supported;
            const auto recolour
                = [mark, supported] { mark->setColor(supported ? colorScheme().primary : colorScheme().error); };
            recolour();
            connect(&theme(), &Theme::changed, mark, recolour);
            // At most three lines, the last cut with an ellipsis.
            auto* text = new EmojiText(feature.feature);
            text->setMaxLines(3);
            text->setEllipsis(true);
            text->setLineHeight(1.2);
            const auto restyle = [text, fontSize] {
                text->setTextFont(scaledFont(textTheme().bodySmall, fontSize));
                text->setColor(colorScheme().onSurfaceVariant);
            };
            restyle();
            connect(&theme(), &Theme::changed, text, restyle);
            text->setObjectName(supported ? QStringLiteral("featureSupported") : QStringLiteral("featureUnsupported"));
            text->setAccessibleName(feature.feature);
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            // The mark sits 1 below the row's top.
            auto* markColumn = new QVBoxLayout;
            markColumn->setContentsMargins(0, 1, 0, 0);
            markColumn->setSpacing(0);
            markColumn->addWidget(mark);
            markColumn->addStretch(1);
            row->addLayout(markColumn);
            row->addWidget(text, 1);
            rows->addLayout(row);
        }
        return list;
    }
    auto* html = new NoticeHtmlView(planHtmlStyle(fontSize));
    html->setObjectName(QStringLiteral("planHtml"));
    // The description is read out as the plan's own.
    html->setAccessibleName(_plan.name);
    html->setFitContentHeight(true);
    // The body has no margin and no inner spacing: the box's own inset is all around it.
    html->setPadding(QMarginsF(0, 0, 0, 0));
    html->setBody(NoticeBody { content, false });
    return html;
}

void PlanCard::setLoading(bool loading)
{
    _buy->setBusy(loading);
}

QMargins PlanCard::shadowRoom()
{
    return { 3, 1, 3, 5 };
}

void PlanCard::paintEvent(QPaintEvent*)
{
    // The raised card's shadow, in the room kept around it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
    paintSoftShadow(painter, card, 16, shadowOf(tints::planCardShadow), 4, 2);
}

QWidget* amountRow(ThemedLabel* label, ThemedLabel* value, std::optional<int> spacing)
{
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing)
        layout->setSpacing(*spacing);
    layout->addWidget(label, 1);
    layout->addWidget(value, 0);
    return row;
}

} // namespace karvo

#include "moc_plan_card.cpp"
