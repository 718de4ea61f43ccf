#include "enum/enum.h"

#include "common/error.h"

namespace karvo {

QString resultTypeText(ResultType type)
{
    return type == ResultType::success ? QStringLiteral("ResultType.success") : QStringLiteral("ResultType.error");
}

bool isComputedSelected(GroupType type)
{
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

QStringList groupTypeValueList()
{
    QStringList names;
    for (const auto& entry : EnumTable<GroupType>::entries)
        names << QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
    return names;
}

GroupType parseProfileGroupType(const QString& word)
{
    static const std::array<std::pair<QLatin1StringView, GroupType>, 5> words { {
        { QLatin1StringView("select"), GroupType::Selector },
        { QLatin1StringView("url-test"), GroupType::URLTest },
        { QLatin1StringView("fallback"), GroupType::Fallback },
        { QLatin1StringView("load-balance"), GroupType::LoadBalance },
        { QLatin1StringView("relay"), GroupType::Relay },
    } };
    for (const auto& [text, type] : words) {
        if (word == text)
            return type;
    }
    throw KarvoError(QStringLiteral("Unimplemented group type: ") + word);
}

bool hasParams(RuleAction action)
{
    switch (action) {
    case RuleAction::GEOIP:
    case RuleAction::IP_ASN:
    case RuleAction::SRC_IP_ASN:
    case RuleAction::IP_CIDR:
    case RuleAction::IP_CIDR6:
    case RuleAction::IP_SUFFIX:
    case RuleAction::RULE_SET:
        return true;
    default:
        return false;
    }
}

const QList<RuleAction>& addedRuleActions()
{
    static const QList<RuleAction> actions = [] {
        QList<RuleAction> list;
        for (const RuleAction action : enumValues<RuleAction>()) {
            if (action != RuleAction::MATCH && action != RuleAction::RULE_SET && action != RuleAction::SUB_RULE)
                list << action;
        }
        return list;
    }();
    return actions;
}

QList<SupportPlatform> supportPlatforms(DashboardWidget widget)
{
    using P = SupportPlatform;
    switch (widget) {
    case DashboardWidget::tunButton:
    case DashboardWidget::systemProxyButton:
        return { P::Linux, P::MacOS, P::Windows };
    case DashboardWidget::vpnButton:
        return { P::Android };
    default:
        return { P::Windows, P::MacOS, P::Linux, P::Android };
    }
}

} // namespace karvo
