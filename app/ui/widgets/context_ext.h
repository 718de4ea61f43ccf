#pragma once

#include <optional>

#include <QFont>
#include <QFontMetricsF>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <map>

namespace karvo {

// The nearest enclosing widget of type T (the widget itself included), or null.
template <typename T> T* findAncestor(const QWidget* widget)
{
    for (QWidget* current = const_cast<QWidget*>(widget); current; current = current->parentWidget()) {
        if (auto* found = dynamic_cast<T*>(current))
            return found;
    }
    return nullptr;
}

// What a transient message may offer besides its text.
struct MessageActionState
{
    QString label;
    std::function<void()> onPressed;
};

// The queue of transient status messages, implemented by the status manager around the pages.
class StatusMessageTarget
{
public:
    virtual ~StatusMessageTarget() = default;
    virtual void message(const QString& text, std::optional<MessageActionState> actionState) = 0;
};

namespace BuildContextExtension {

// Hands the message to the nearest status manager above `context`; without one, nothing.
void showNotifier(
    const QWidget* context, const QString& text, std::optional<MessageActionState> actionState = std::nullopt);

} // namespace BuildContextExtension

// Layout constants shared by the views.
inline constexpr int kHeaderHeight = 28;
inline constexpr double commonFilterSigma = 5;
// The platform's text scale when first read.
double defaultTextScaleFactor();
QMarginsF baseInfoEdgeInsets(double textScale);
QMarginsF listHeaderPadding(double textScale);

// The height of a dashboard card spanning n grid rows of 80 with gaps of 14 between them.
double getWidgetHeight(double n, double textScale);

// Text heights for a text scale, cached by name.
class Measure
{
public:
    struct Fonts
    {
        QFont bodySmall;
        QFont bodyMedium;
        QFont labelSmall;
        QFont titleSmall;
    };

    static Measure of(Fonts fonts, double textScale) { return Measure(std::move(fonts), textScale); }

    // Unbounded width; at most `maxLines` lines when given.
    QSizeF computeTextSize(const QString& text, const QFont& font, std::optional<int> maxLines = std::nullopt) const;

    double bodySmallHeight();
    double bodyMediumHeight();
    double labelSmallHeight();
    double titleSmallHeight();

private:
    Measure(Fonts fonts, double textScale);
    double lineHeight(const QString& name, const QFont& font);

    Fonts _fonts;
    double _textScale;
    std::map<QString, double> _cache;
};

} // namespace karvo
