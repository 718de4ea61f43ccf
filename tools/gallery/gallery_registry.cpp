#include "gallery_registry.h"

#include <algorithm>
#include <memory>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/theme/theme.h"

namespace karvo::gallery {

namespace {

QList<Page>& registry()
{
    static QList<Page> pages;
    return pages;
}

int pending = 0;

// Counts a step from its timer's start until its closure is gone: run, or dropped with its
// context.
struct PendingStep
{
    PendingStep() { ++pending; }
    ~PendingStep() { --pending; }
    PendingStep(const PendingStep&) = delete;
    PendingStep& operator=(const PendingStep&) = delete;
};

} // namespace

bool add(QString id, QString title, std::function<QWidget*()> build, std::function<void(QWidget*)> stage,
    std::function<bool(QWidget*)> ready)
{
    registry().append(Page { std::move(id), std::move(title), std::move(build), std::move(stage), std::move(ready) });
    return true;
}

QList<Page> pages()
{
    QList<Page> sorted = registry();
    std::sort(sorted.begin(), sorted.end(), [](const Page& a, const Page& b) { return a.id < b.id; });
    return sorted;
}

void after(int ms, const QObject* context, std::function<void()> work)
{
    QTimer::singleShot(ms, context, [work = std::move(work), step = std::make_shared<PendingStep>()] { work(); });
}

int pendingSteps()
{
    return pending;
}

QWidget* section(const QString& title, QWidget* content)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(title);
    auto restyle = [label] {
        label->setFont(textTheme().titleSmall);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colorScheme().primary);
        label->setPalette(palette);
    };
    restyle();
    QObject::connect(&theme(), &Theme::changed, label, restyle);
    layout->addWidget(label);
    layout->addWidget(content);
    return box;
}

QWidget* column(QList<QWidget*> widgets, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return box;
}

QWidget* row(QList<QWidget*> widgets, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch(1);
    return box;
}

QWidget* scrollPage(QList<QWidget*> sections)
{
    auto* area = new QScrollArea;
    // The gallery's frame: Tab goes to the widgets shown, not to the frame.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(28);
    for (QWidget* s : sections)
        layout->addWidget(s);
    layout->addStretch(1);
    area->setWidget(content);
    return area;
}

} // namespace karvo::gallery
