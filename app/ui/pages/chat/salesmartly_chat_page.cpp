#include "ui/pages/chat/salesmartly_chat_page.h"

#include <QUrl>
#include <QVBoxLayout>

#include "ui/pages/chat/chat_panel.h"
#include "ui/pages/chat/chat_retry_policy.h"

namespace karvo {

SalesmartlyCustomerServicePage::SalesmartlyCustomerServicePage(const QString& address, QWidget* parent)
    : QWidget(parent)
    , _panel(new ChatPanel(QString::fromUtf16(salesmartlyUserAgent)))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_panel);
    setFocusProxy(_panel);
    _panel->setLoadedOnFinish(true);
    // Nothing is put into this page, so it is simply asked for again, for as long as it is open.
    _panel->retryPolicy()->setEveryAttemptStartsOver(true);
    _panel->start(QUrl(address, QUrl::StrictMode));
}

} // namespace karvo

#include "moc_salesmartly_chat_page.cpp"
