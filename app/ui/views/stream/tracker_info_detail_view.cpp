#include "ui/views/stream/tracker_info_detail_view.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextObjectInterface>
#include <QTextTable>

#include "common/date_time_ext.h"
#include "enum/enum.h"
#include "enum/enum_table.h"
#include "l10n/app_localizations.h"
#include "models/num_ext.h"
#include "ui/common/locale_notifier.h"
#include "ui/theme/theme.h"
#include "ui/views/stream/row_chips.h"
#include "ui/widgets/page_widgets.h"
#include "ui/widgets/sheets.h"

namespace karvo {

namespace {

QString amount(qint64 bytes)
{
    return trafficShowText(traffic(double(bytes)));
}

QString processText(const Metadata& metadata)
{
    return metadata.uid != 0 ? metadata.process + u'(' + QString::number(metadata.uid) + u')' : metadata.process;
}

QString ruleText(const TrackerInfo& info)
{
    return info.rulePayload.isEmpty() ? info.rule : info.rule + u'(' + info.rulePayload + u')';
}

constexpr QChar breakHere(0x200B);

// Host names, paths and addresses are long words: each may wrap just after one of its
// separators or before a bracket, so a line ends between names ("example-" "delivery.net")
// instead of inside one. Short words (a date, a time) fit any value column and wrap whole, at
// their spaces; a decimal point stays with its digits. The marks are zero-width and a copy
// leaves them out.
QString withBreaks(const QString& value)
{
    constexpr qsizetype shortWord = 12;
    static const QString after = QStringLiteral("./\\-_:@?&=,;|+)]");
    static const QString before = QStringLiteral("([");
    QStringList words = value.split(u' ');
    for (QString& word : words) {
        if (word.size() <= shortWord)
            continue;
        QString marked;
        marked.reserve(word.size() + word.size() / 4);
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (i > 0 && before.contains(c) && !marked.endsWith(breakHere))
                marked += breakHere;
            marked += c;
            if (i + 1 == word.size() || !after.contains(c))
                continue;
            const bool decimal
                = (c == u'.' || c == u',') && i > 0 && word.at(i - 1).isDigit() && word.at(i + 1).isDigit();
            if (!decimal)
                marked += breakHere;
        }
        word = marked;
    }
    return words.join(u' ');
}

constexpr int chipObject = QTextFormat::UserObject + 1;
constexpr int chipName = QTextFormat::UserProperty + 1;
constexpr double chipHeight = 32;
constexpr double chipSpacing = 8;

} // namespace

QSizeF TrackerChipObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QString name = format.property(chipName).toString();
    const double width = std::ceil(QFontMetricsF(textTheme().labelLarge).horizontalAdvance(name) + 24);
    return { width + chipSpacing, chipHeight + chipSpacing };
}

void TrackerChipObject::drawObject(
    QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format)
{
    const RowChip chip { format.property(chipName).toString(),
        QRectF(rect.left(), rect.top(), rect.width() - chipSpacing, chipHeight) };
    paintRowChip(*painter, chip, textTheme().labelLarge, colorScheme().onSurfaceVariant, false);
}

QString trackerAddressText(const QString& ip, const QString& port)
{
    if (ip.isEmpty())
        return {};
    return port.isEmpty() ? ip : ip + u':' + port;
}

QList<QPair<QString, QString>> TrackerInfoDetailView::rows(const TrackerInfo& info)
{
    const AppLocalizations& t = l10n();
    const Metadata& m = info.metadata;
    QList<QPair<QString, QString>> out;
    const auto add = [&out](const QString& label, const QString& value, bool shown = true) {
        if (shown)
            out.append({ label, value });
    };
    add(t.creationTime(), showFull(info.start));
    const QString process = processText(m);
    add(t.process(), process, !process.isEmpty());
    add(t.networkType(), m.network);
    add(t.rule(), ruleText(info));
    add(t.host(), m.host, !m.host.isEmpty());
    const QString source = trackerAddressText(m.sourceIP, m.sourcePort);
    add(t.source(), source, !source.isEmpty());
    const QString destination = trackerAddressText(m.destinationIP, m.destinationPort);
    add(t.destination(), destination, !destination.isEmpty());
    add(t.upload(), amount(info.upload));
    add(t.download(), amount(info.download));
    add(t.destinationGeoIP(), m.destinationGeoIP.join(u' '), !m.destinationGeoIP.isEmpty());
    add(t.destinationIPASN(), m.destinationIPASN, !m.destinationIPASN.isEmpty());
    if (m.dnsMode) {
        const std::string_view name = enumValueName(*m.dnsMode);
        add(t.dnsMode(), QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    add(t.specialProxy(), m.specialProxy, !m.specialProxy.isEmpty());
    add(t.specialRules(), m.specialRules, !m.specialRules.isEmpty());
    add(t.remoteDestination(), m.remoteDestination, !m.remoteDestination.isEmpty());
    return out;
}

TrackerInfoDetailView::TrackerInfoDetailView(const TrackerInfo& info, QWidget* parent)
    : QTextEdit(parent)
    , _info(info)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    karvo::setTextColor(this, colorScheme().onSurface);
    QTextDocument* doc = document();
    doc->setDefaultFont(textTheme().bodyLarge);
    doc->setDocumentMargin(0);
    doc->documentLayout()->registerHandler(chipObject, new TrackerChipObject(this));
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setTopMargin(12);
    root.setBottomMargin(12);
    doc->rootFrame()->setFrameFormat(root);

    const QList<QPair<QString, QString>> fields = rows(info);
    // Each row is a line of its own: its label keeps its width, the value takes the rest of the
    // line and wraps there (a short label leaves a long value most of the sheet).
    const QFontMetricsF fm(textTheme().bodyLarge);
    QTextCursor cursor(doc);
    const auto addRow = [&cursor, &fm](const QString& label, double valueRight) {
        QTextTableFormat table;
        table.setBorder(0);
        table.setCellSpacing(0);
        table.setCellPadding(0);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table.setColumnWidthConstraints(
            { QTextLength(QTextLength::FixedLength, std::ceil(fm.horizontalAdvance(label)) + 16 + 16),
                QTextLength(QTextLength::VariableLength, 0) });
        cursor.movePosition(QTextCursor::End);
        QTextTable* line = cursor.insertTable(1, 2, table);
        const auto fill = [line](int column, double left, double right) {
            QTextTableCell cell = line->cellAt(0, column);
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            format.setLeftPadding(left);
            format.setRightPadding(right);
            format.setTopPadding(10);
            format.setBottomPadding(10);
            cell.setFormat(format);
            return cell.firstCursorPosition();
        };
        fill(0, 16, 16).insertText(label);
        QTextCursor value = fill(1, 0, valueRight);
        QTextBlockFormat toEnd;
        toEnd.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        value.setBlockFormat(toEnd);
        return value;
    };
    QTextCharFormat valueFormat;
    valueFormat.setForeground(colorScheme().onSurfaceVariant);
    for (const auto& [label, value] : fields)
        addRow(label, 16).insertText(withBreaks(value), valueFormat);
    // The proxy chain as chips; they only show the names here.
    QTextCursor chains = addRow(l10n().proxyChains(), 16 - chipSpacing);
    for (int i = 0; i < info.chains.size(); ++i) {
        QTextCharFormat chip;
        chip.setObjectType(chipObject);
        chip.setProperty(chipName, info.chains[i]);
        chains.insertText(QString(QChar::ObjectReplacementCharacter), chip);
        // Room to break the line between chips.
        if (i + 1 < info.chains.size())
            chains.insertText(QString(breakHere));
    }
    setTextCursor(QTextCursor(doc));
}

QMimeData* TrackerInfoDetailView::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    QString text;
    for (int pos = selection.selectionStart(); pos < selection.selectionEnd(); ++pos) {
        const QChar c = document()->characterAt(pos);
        if (c == QChar::ObjectReplacementCharacter) {
            QTextCursor at(document());
            at.setPosition(pos + 1);
            text += at.charFormat().property(chipName).toString() + u' ';
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar(0xfdd0)
            || c == QChar(0xfdd1)) {
            if (!text.isEmpty() && !text.endsWith(u'\n'))
                text += u'\n';
        } else if (c != breakHere) {
            text += c;
        }
    }
    auto* data = new QMimeData;
    data->setText(text.trimmed());
    return data;
}

QCoro::Task<> showTrackerInfoDetail(const QWidget* context, TrackerInfo info, QString title)
{
    auto task = showExtend(context, [info, title](SheetType type) {
        return new AdaptiveSheetScaffold(type, title, new TrackerInfoDetailView(info));
    });
    co_await std::move(task);
}

} // namespace karvo

#include "moc_tracker_info_detail_view.cpp"
