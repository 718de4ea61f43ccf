#include "ui/views/startup_error/init_error_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "providers/app_providers.h"
#include "ui/theme/icons.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {
const QColor errorColor(0xB3, 0x26, 0x1E);
const QColor onErrorColor(0xFF, 0xFF, 0xFF);
const QColor errorContainer(0xF9, 0xDE, 0xDC);
const QColor onErrorContainer(0x41, 0x0E, 0x0B);
// The baseline dark scheme's error tones: the light ones turn to a dim red on grey over a dark page.
const QColor darkError(0xF2, 0xB8, 0xB5);
const QColor darkErrorContainer(0x8C, 0x1D, 0x18);
const QColor darkOnErrorContainer(0xF9, 0xDE, 0xDC);
const QColor traceGrey(0x9E, 0x9E, 0x9E);

QString cssRgba(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QLabel* selectableText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}
} // namespace

InitErrorScreen::InitErrorScreen(QString error, QString stackTrace, QWidget* parent)
    : QWidget(parent)
    , _error(std::move(error))
    , _stackTrace(std::move(stackTrace))
{
    setObjectName(QStringLiteral("initErrorScreen"));
    const bool dark = platformBrightness() == Brightness::dark;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* appBar = new QLabel(l10n().initFailedTitle());
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setStyleSheet(QStringLiteral("background: %1; color: %2; font-size: 20px; padding: 16px;")
                              .arg(errorColor.name(), onErrorColor.name()));
    root->addWidget(appBar);

    auto* scroll = new QScrollArea;
    // Read out by the screen's own title.
    scroll->setAccessibleName(appBar->text());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* headline = new QHBoxLayout;
    // Through the icon table: the code points are another icon set's, not the bundled font's.
    auto* icon = new IconView(0xE52D, 32);
    icon->setColor(errorColor);
    headline->addWidget(icon, 0, Qt::AlignTop);
    headline->addSpacing(12);
    auto* summary = new QLabel(
        l10n().initFailedSummary());
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    headline->addWidget(summary, 1);
    column->addLayout(headline);
    column->addSpacing(24);

    column->addWidget(buildSectionLabel(l10n().errorDetailsLabel()));
    QLabel* errorText = selectableText(_error);
    errorText->setObjectName(QStringLiteral("errorText"));
    errorText->setStyleSheet(
        QStringLiteral(
            "padding: 12px; background: %1; border: 1px solid %2; border-radius: 8px; color: %3; font-weight: 600;")
            .arg(cssRgba(dark ? darkErrorContainer : errorContainer, 128), cssRgba(dark ? darkError : errorColor, 128),
                (dark ? darkOnErrorContainer : onErrorContainer).name()));
    column->addWidget(errorText);
    column->addSpacing(24);

    column->addWidget(buildSectionLabel(l10n().stackTraceLabel()));
    QLabel* traceText = selectableText(_stackTrace);
    traceText->setObjectName(QStringLiteral("stackTraceText"));
    traceText->setStyleSheet(QStringLiteral("padding: 12px; background: %1; border: 1px solid %2; border-radius: 8px; "
                                            "font-family: monospace; font-size: 12px;")
                                 .arg(stackTraceBackground(dark).name(), cssRgba(traceGrey, 128)));
    column->addWidget(traceText);
    column->addSpacing(80);
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto* copyButton = new QPushButton(l10n().copyDetails());
    copyButton->setObjectName(QStringLiteral("copyDetails"));
    copyButton->setIcon(makeIcon(0xE190, copyButton->palette().color(QPalette::ButtonText), 18));
    copyButton->setStyleSheet(QStringLiteral("padding: 12px 20px; border-radius: 16px;"));
    connect(copyButton, &QPushButton::clicked, this, &InitErrorScreen::copyToClipboard);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 8, 16, 16);
    buttonRow->addStretch(1);
    buttonRow->addWidget(copyButton);
    root->addLayout(buttonRow);

    _snackBar = new QLabel(this);
    _snackBar->setObjectName(QStringLiteral("snackBar"));
    _snackBar->setStyleSheet(QStringLiteral("background: #323232; color: white; padding: 14px 16px;"));
    _snackBar->hide();
}

QString InitErrorScreen::detailsText(const QString& error, const QString& stackTrace)
{
    return QStringLiteral("=== ERROR ===\n") + error + QStringLiteral("\n\n=== STACK TRACE ===\n") + stackTrace;
}

QColor InitErrorScreen::stackTraceBackground(bool dark)
{
    return dark ? QColor(0x21, 0x21, 0x21) : QColor(0xEE, 0xEE, 0xEE);
}

QWidget* InitErrorScreen::buildSectionLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; padding-bottom: 8px;"));
    return label;
}

void InitErrorScreen::copyToClipboard()
{
    QApplication::clipboard()->setText(detailsText(_error, _stackTrace));
    showSnackBar(l10n().errorDetailsCopied());
}

void InitErrorScreen::showSnackBar(const QString& text)
{
    _snackBar->setText(text);
    _snackBar->adjustSize();
    _snackBar->setGeometry(0, height() - _snackBar->height(), width(), _snackBar->height());
    _snackBar->raise();
    _snackBar->show();
    QTimer::singleShot(2000, _snackBar, &QWidget::hide);
}

} // namespace karvo

#include "moc_init_error_screen.cpp"
