#include "ui/pages/login/error_banner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "ui/pages/login/auth_button.h"
#include "ui/theme/icons.h"
#include "ui/theme/theme.h"
#include "ui/widgets/page_widgets.h"

namespace karvo {

namespace {

// Material red: 500 for the box, 700 for the words (300 on a dark page, where 700 is too dim).
const QColor red500(0xF4, 0x43, 0x36);
const QColor red700(0xD3, 0x2F, 0x2F);
const QColor red300(0xE5, 0x73, 0x73);

QColor ink()
{
    return theme().isDark() ? red300 : red700;
}

// Text from outside may hold a long run without a space (a token, a link, junk): word wrap
// cannot break it, and it would widen the whole form. Such a run gets a break opportunity
// (a zero-width space) every few characters; the text itself is kept as it came.
QString breakable(const QString& text)
{
    constexpr int run = 24;
    QString out;
    out.reserve(text.size() + text.size() / run);
    int since = 0;
    for (const QChar c : text) {
        out += c;
        since = c.isSpace() ? 0 : since + 1;
        if (since >= run && !c.isHighSurrogate()) {
            out += QChar(0x200B);
            since = 0;
        }
    }
    return out;
}

} // namespace

ErrorBanner::ErrorBanner(QWidget* parent)
    : QWidget(parent)
    , _icon(new IconView(Icons::errorOutline, 20, this))
    , _text(new QLabel(this))
{
    auto* row = new QHBoxLayout(this);
    // 12 inside the box, 16 below it.
    row->setContentsMargins(12, 12, 12, 12 + 16);
    row->setSpacing(8);
    row->addWidget(_icon, 0, Qt::AlignTop);
    _text->setWordWrap(true);
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(_text, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    connect(&theme(), &Theme::changed, this, &ErrorBanner::restyle);
    restyle();
    hide();
}

void ErrorBanner::setMessage(const std::optional<QString>& message)
{
    _message = message.value_or(QString());
    _text->setText(breakable(_message));
    // Read out as what went wrong, in the words the page shows.
    setAccessibleName(message.value_or(QString()));
    setVisible(message.has_value());
}

QString ErrorBanner::message() const
{
    return isVisibleTo(parentWidget()) ? _message : QString();
}

void ErrorBanner::setIcon(char32_t codePoint)
{
    _icon->setCodePoint(codePoint);
}

char32_t ErrorBanner::icon() const
{
    return _icon->codePoint();
}

void ErrorBanner::restyle()
{
    _text->setFont(textTheme().bodyMedium);
    setTextColor(_text, ink());
    _icon->setColor(ink());
    update();
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -16.5);
    const QColor fill = withOpacity(red500, 0.1);
    const QColor border = withOpacity(red500, 0.3);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 12, 12);
}

} // namespace karvo

#include "moc_error_banner.cpp"
