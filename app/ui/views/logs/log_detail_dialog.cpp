#include "ui/views/logs/log_detail_dialog.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "common/sensitive_filter.h"
#include "l10n/app_localizations.h"
#include "ui/common/locale_notifier.h"
#include "ui/navigation/overlay.h"
#include "ui/navigation/route.h"
#include "ui/theme/theme.h"
#include "ui/views/logs/log_item.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/common_dialog.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

class LevelBadge : public QWidget
{
public:
    LevelBadge(const QString& text, LogBadgeColors colors, QWidget* parent)
        : QWidget(parent)
        , _text(text)
        , _colors(colors)
    {
        _font = textTheme().labelSmall;
        _font.setWeight(QFont::Bold);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(_font);
        return { fm.horizontalAdvance(_text) + 16, fm.height() + 8 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_colors.fill);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setFont(_font);
        painter.setPen(_colors.text);
        painter.drawText(rect(), Qt::AlignCenter, _text);
    }

private:
    QString _text;
    LogBadgeColors _colors;
    QFont _font;
};

// Selectable text as tall as its content (the dialog scrolls), wrapping long words anywhere.
class SelectableText : public QTextBrowser
{
public:
    explicit SelectableText(QWidget* parent)
        : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setStyleSheet(QStringLiteral("QTextBrowser { border: none; padding: 0; background: transparent; }"));
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return { 400, height() }; }
    QSize minimumSizeHint() const override { return { 80, height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTextBrowser::resizeEvent(event);
        fitHeight();
    }

public:
    void fitHeight()
    {
        document()->setTextWidth(viewport()->width());
        const int wanted = int(std::ceil(document()->size().height())) + 2;
        if (wanted != height())
            setFixedHeight(wanted);
    }
};

} // namespace

LogBadgeColors logBadgeColors(LogLevel level)
{
    const ColorScheme& s = colorScheme();
    const std::optional<QColor> color = logLevelColor(level);
    const QColor fill = withOpacity(color.value_or(s.primary), 0.15);
    const QColor text = color ? (relativeLuminance(*color) > 0.5 ? s.onSurface : *color) : s.onSurface;
    return { fill, text };
}

LogDetailDialog::LogDetailDialog(const Log& log, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new LevelBadge(logLevelName(log.logLevel).toUpper(), logBadgeColors(log.logLevel), this));
    auto* time = new QLabel(log.dateTime, this);
    time->setFont(textTheme().bodySmall);
    setTextColor(time, colorScheme().onSurfaceVariant);
    head->addWidget(time, 1);
    column->addLayout(head);
    column->addSpacing(16);

    auto* text = new SelectableText(this);
    _text = text;
    QFont mono = theme().codeFont(textTheme().bodyLarge.pixelSize() > 0 ? textTheme().bodyLarge.pixelSize() : 16);
    // Ligatures would turn "-->" and "!=" in a log line into other characters.
    mono.setStyleStrategy(QFont::PreferNoShaping);
    _text->setFont(mono);
    _text->setPlainText(filterSensitiveDomains(log.payload));
    text->fitHeight();
    QPalette textPalette = _text->palette();
    textPalette.setColor(QPalette::Text, colorScheme().onSurface);
    textPalette.setColor(QPalette::Base, Qt::transparent);
    _text->setPalette(textPalette);
    column->addWidget(_text);
}

QString LogDetailDialog::shownText() const
{
    return _text->toPlainText();
}

QCoro::Task<> showLogDetailDialog(const QWidget* context, Log log)
{
    auto* content = new LogDetailDialog(log);
    auto* confirm = makeButton(l10n().confirm(), QStringLiteral("text"));
    auto* dialog = new CommonDialog(l10n().details(l10n().log()), content, { confirm }, QMargins(20, 20, 20, 20));
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog] { popRoute(dialog, true); });
    auto task = showDialog(context, dialog);
    co_await std::move(task);
}

} // namespace karvo

#include "moc_log_detail_dialog.cpp"
