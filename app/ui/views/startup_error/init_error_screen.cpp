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
#include "ui/theme/fixed_colors.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {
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
    setStyleSheet(initErrorStyleSheetOf(platformBrightness() == Brightness::dark));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* appBar = new QLabel(l10n().initFailedTitle());
    appBar->setObjectName(QStringLiteral("appBar"));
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
    auto* icon = new IconView(Icons::report, 32);
    icon->setColor(fixedColors::baselineError);
    headline->addWidget(icon, 0, Qt::AlignTop);
    headline->addSpacing(12);
    auto* summary = new QLabel(l10n().initFailedSummary());
    summary->setWordWrap(true);
    summary->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    headline->addWidget(summary, 1);
    column->addLayout(headline);
    column->addSpacing(24);

    column->addWidget(buildSectionLabel(l10n().errorDetailsLabel()));
    QLabel* errorText = selectableText(_error);
    errorText->setObjectName(QStringLiteral("errorText"));
    column->addWidget(errorText);
    column->addSpacing(24);

    column->addWidget(buildSectionLabel(l10n().stackTraceLabel()));
    QLabel* traceText = selectableText(_stackTrace);
    traceText->setObjectName(QStringLiteral("stackTraceText"));
    column->addWidget(traceText);
    column->addSpacing(80);
    column->addStretch(1);
    scroll->setWidget(content);
    root->addWidget(scroll, 1);

    auto* copyButton = new QPushButton(l10n().copyDetails());
    copyButton->setObjectName(QStringLiteral("copyDetails"));
    copyButton->setIcon(makeIcon(Icons::contentCopy, copyButton->palette().color(QPalette::ButtonText), 18));
    copyButton->setStyleSheet(QStringLiteral("padding: 12px 20px; border-radius: 16px;"));
    connect(copyButton, &QPushButton::clicked, this, &InitErrorScreen::copyToClipboard);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(16, 8, 16, 16);
    buttonRow->addStretch(1);
    buttonRow->addWidget(copyButton);
    root->addLayout(buttonRow);

    _snackBar = new QLabel(this);
    _snackBar->setObjectName(QStringLiteral("snackBar"));
    _snackBar->hide();
}

QString InitErrorScreen::detailsText(const QString& error, const QString& stackTrace)
{
    return QStringLiteral("=== ERROR ===\n") + error + QStringLiteral("\n\n=== STACK TRACE ===\n") + stackTrace;
}

QColor InitErrorScreen::stackTraceBackground(bool dark)
{
    return initErrorStackTraceBackground(dark);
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
