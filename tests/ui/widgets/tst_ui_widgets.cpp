#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "fill_layer.h"
#include "test_main.h"
#include "ui/theme/theme.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/cast_shadow.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/common_card.h"
#include "ui/widgets/emoji_text.h"
#include "ui/widgets/layer_backdrop.h"
#include "ui/widgets/list_item.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/scroll_to_end_box.h"
#include "ui/widgets/tooltip_text.h"

using namespace karvo;

Q_DECLARE_METATYPE(CommonCardType)

using karvo::test::Fill;

class TestUiWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A cast shadow lies on the parent beside the widget, on the side it is cast to, and goes
    // with the widget to a new place.
    void castShadowLiesOnTheParent()
    {
        QWidget parent;
        parent.resize(200, 200);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Qt::white);
        parent.setPalette(palette);
        auto* card = new QWidget(&parent);
        card->setGeometry(50, 50, 100, 40);
        new CastShadow(card, { .radius = 4, .elevation = { 0.5, 0.5 }, .blur = 8, .offsetY = 3 });
        const auto shadowed = [&parent](QPoint at) { return parent.grab().toImage().pixelColor(at) != Qt::white; };
        QVERIFY(shadowed({ 100, 92 })); // just below
        QVERIFY(!shadowed({ 100, 46 })); // above, where it is not cast
        QVERIFY(!shadowed({ 100, 150 }));
        card->move(50, 100);
        QVERIFY(shadowed({ 100, 142 }));
        QVERIFY(!shadowed({ 100, 92 }));
        card->hide();
        QVERIFY(!shadowed({ 100, 142 }));
    }

    void cardColourRules_data()
    {
        const ColorScheme s = colorScheme();
        QTest::addColumn<CommonCardType>("type");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("interacting");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("foreground");
        QTest::addColumn<QColor>("side"); // invalid: none
        const auto a80 = [](QColor c) { return withOpacity(c, 0.8); };
        const auto a60 = [](QColor c) { return withOpacity(c, 0.6); };
        QTest::newRow("filled selected") << CommonCardType::filled << true << false << a80(s.secondaryContainer)
                                         << s.onSecondaryContainer << QColor();
        QTest::newRow("filled hovered") << CommonCardType::filled << false << true << s.surfaceContainerHigh
                                        << s.onSurfaceVariant << QColor();
        QTest::newRow("plain selected") << CommonCardType::plain << true << false << s.secondaryContainer
                                        << s.onSecondaryContainer << s.primary;
        QTest::newRow("plain selected hovered") << CommonCardType::plain << true << true << s.secondaryContainer
                                                << s.onSecondaryContainer << a80(s.primary);
        QTest::newRow("plain") << CommonCardType::plain << false << false << s.surfaceContainerLow << s.onSurfaceVariant
                               << s.surfaceContainerHighest;
        QTest::newRow("plain hovered") << CommonCardType::plain << false << true << s.surfaceContainerLow
                                       << s.onSurfaceVariant << a60(s.primary);
    }

    void cardColourRules()
    {
        QFETCH(CommonCardType, type);
        QFETCH(bool, selected);
        QFETCH(bool, interacting);
        QFETCH(QColor, background);
        QFETCH(QColor, foreground);
        QFETCH(QColor, side);
        const CardColors c = commonCardColors(colorScheme(), type, selected, interacting);
        QCOMPARE(c.background, background);
        QCOMPARE(c.foreground, foreground);
        QCOMPARE(c.side.value_or(QColor()), side);
    }

    void cardWithoutActionIsInert()
    {
        CommonCard card(new QLabel(QStringLiteral("x")));
        card.resize(100, 60);
        card.show();
        QSignalSpy clicked(&card, &QAbstractButton::clicked);
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!card.isInteracting());
        QCOMPARE(card.colors(), commonCardColors(colorScheme(), CommonCardType::plain, false, false));

        int pressed = 0;
        card.setOnPressed([&] { ++pressed; });
        QTest::mouseClick(&card, Qt::LeftButton);
        QCOMPARE(pressed, 1);
    }

    void selectWidgetOnlyWhileSelected()
    {
        CommonCard card(new QLabel(QStringLiteral("content")));
        auto* badge = new SelectIcon;
        card.setSelectWidget(badge);
        card.resize(120, 80);
        card.show();
        QVERIFY(!badge->isVisible());
        card.setSelected(true);
        QVERIFY(badge->isVisible());
        QVERIFY(card.child()->isVisible());
        card.setSelected(false);
        QVERIFY(!badge->isVisible());
    }

    void infoHeaderPadding()
    {
        const QMarginsF base = baseInfoEdgeInsets();
        InfoHeader plain(Info { QStringLiteral("Label"), 0xE514 });
        QCOMPARE(plain.effectivePadding(), base);
        InfoHeader withActions(Info { QStringLiteral("Label"), 0xE514 }, { new QLabel });
        QCOMPARE(withActions.effectivePadding().top(), base.top() - 8);
        QCOMPARE(withActions.effectivePadding().bottom(), base.bottom() - 8);
        QCOMPARE(withActions.effectivePadding().left(), base.left());
    }

    void svgTint()
    {
        const ColorScheme& s = colorScheme();
        const QByteArray svg = "<a fill=\"#E8DEF8\"/><b fill=\"#6750A4\"/><c fill=\"#FDF7FF\"/><d fill=\"#C4C7C5\"/>"
                               "<e fill=\"#123456\"/><f fill=\"#e8def8\"/>";
        const QByteArray tinted = tintSvg(svg, s);
        QVERIFY(tinted.contains("<a fill=\"" + s.secondaryContainer.name().toLatin1() + "\"/>"));
        QVERIFY(tinted.contains("<b fill=\"" + s.primary.name().toLatin1() + "\"/>"));
        QVERIFY(tinted.contains("<c fill=\"" + s.surface.name().toLatin1() + "\"/>"));
        QVERIFY(tinted.contains("<d fill=\"" + s.outlineVariant.name().toLatin1() + "\"/>"));
        // Other colours, and other spellings, are drawn as they are.
        QVERIFY(tinted.contains("<e fill=\"#123456\"/>"));
        QVERIFY(tinted.contains("<f fill=\"#e8def8\"/>"));

        // A translucent colour still gives six hexadecimal digits.
        ColorScheme clear = s;
        clear.primary = QColor(0x12, 0x34, 0x56, 0);
        QVERIFY(tintSvg("#6750A4", clear) == "#123456");
    }

    void illustrations()
    {
        for (const EmptyIllustration kind : { EmptyIllustration::log, EmptyIllustration::proxy, EmptyIllustration::data,
                 EmptyIllustration::script, EmptyIllustration::rule, EmptyIllustration::connection }) {
            IllustrationView view(kind);
            QVERIFY(!view.failed());
        }
        IllustrationView missing(QStringLiteral(":/no/such.svg"), StarShape {}, &ColorScheme::secondaryContainer);
        QVERIFY(missing.failed());
        QCOMPARE(missing.size(), QSize(200, 200));
    }

    void emojiRuns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs"); // "E:" marks an emoji run
        QTest::newRow("plain") << QStringLiteral("Hong Kong 01") << QStringList { QStringLiteral("Hong Kong 01") };
        QTest::newRow("only emoji") << QStringLiteral("🚀🔥")
                                    << QStringList { QStringLiteral("E:🚀"), QStringLiteral("E:🔥") };
        QTest::newRow("flag and text") << QStringLiteral("🇭🇰 HK")
                                       << QStringList { QStringLiteral("E:🇭🇰"), QStringLiteral(" HK") };
        QTest::newRow("joined family") << QStringLiteral("a👨‍👩‍👧b")
                                       << QStringList { QStringLiteral("a"), QStringLiteral("E:👨‍👩‍👧"),
                                              QStringLiteral("b") };
        QTest::newRow("skin tone") << QStringLiteral("👍🏽!")
                                   << QStringList { QStringLiteral("E:👍🏽"), QStringLiteral("!") };
        QTest::newRow("keycap") << QStringLiteral("1️⃣ one")
                                << QStringList { QStringLiteral("E:1️⃣"), QStringLiteral(" one") };
        QTest::newRow("empty") << QString() << QStringList();
    }

    void emojiRuns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QStringList got;
        for (const TextRun& run : karvo::emojiRuns(text))
            got << (run.isEmoji ? QStringLiteral("E:") : QString()) + run.text;
        QCOMPARE(got, runs);
    }

    // An emoji stands about as tall as the letters beside it (the colour font's pictures fill
    // less of the em and looked small), the line sits in the middle of its box, and a line with
    // an emoji is as high as a line without.
    void emojiStandsAsTallAsTheText()
    {
        const QFont font = textTheme().bodyMedium;
        // The height of what `text` paints in a 60 px box, and where the middle of it is.
        const auto ink = [&font](const QString& text) -> std::pair<int, int> {
            QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            drawEmojiLine(painter, QRectF(0, 0, 200, 60), text, font);
            painter.end();
            int top = -1;
            int bottom = -1;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (qAlpha(image.pixel(x, y)) > 128) {
                        top = top < 0 ? y : top;
                        bottom = y;
                        break;
                    }
                }
            }
            return { top < 0 ? 0 : bottom - top + 1, (top + bottom) / 2 };
        };
        const auto [letters, middle] = ink(QStringLiteral("日本"));
        QVERIFY(letters > 0);
        QVERIFY2(std::abs(middle - 30) <= 4, qPrintable(QString::number(middle)));
        QVERIFY2(ink(QStringLiteral("🚀")).first >= letters, "the emoji is smaller than the letters");

        EmojiText plain(QStringLiteral("日本 01"));
        EmojiText flagged(QStringLiteral("🇯🇵 日本 01"));
        QCOMPARE(flagged.heightForWidth(300), plain.heightForWidth(300));
    }

    // A short name full of emoji asks for the room its larger emoji take: given that width it
    // stays on one line (a chip of group names wrapped its last word otherwise).
    void emojiTextAsksForItsEmojiRoom()
    {
        EmojiText name(QStringLiteral("🚀🎬📺🍎 Ⓜ️ Microsoft"));
        const QFont font = textTheme().bodyMedium;
        name.setTextFont(font);
        QVERIFY(emojiLineWidth(name.text(), font) > QFontMetricsF(font).horizontalAdvance(name.text()));
        QCOMPARE(name.heightForWidth(name.sizeHint().width()), name.heightForWidth(1000));
    }

    void tooltipTextElides()
    {
        TooltipText text(QStringLiteral("A rather long proxy name"));
        text.show();
        const int needed = QFontMetrics(text.font()).horizontalAdvance(text.fullText());
        text.resize(needed, 20);
        QVERIFY(!text.isElided());
        QVERIFY(text.toolTip().isEmpty());
        text.resize(needed - 1, 20);
        QVERIFY(text.isElided());
        // Not on hover: the whole text is offered by a long press only.
        QVERIFY(text.toolTip().isEmpty());
    }

    // A long press on a cut text shows it whole, and is no click of the card it stands on; a
    // text that fits shows nothing.
    void tooltipTextLongPress()
    {
        QPushButton card;
        int clicks = 0;
        QObject::connect(&card, &QPushButton::clicked, [&clicks] { ++clicks; });
        auto* layout = new QVBoxLayout(&card);
        auto* text = new TooltipText(QStringLiteral("A rather long proxy name"));
        layout->addWidget(text);
        card.resize(60, 40);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(text->isElided());
        QTest::mouseClick(text, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!QToolTip::isVisible());

        QTest::mousePress(text, Qt::LeftButton);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text->fullText());
        QTest::mouseRelease(text, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QToolTip::hideText();
    }

    void disabledMaskPixel()
    {
        QCOMPARE(karvo::disabledMaskPixel(qRgba(0, 0, 0, 128)), qRgba(30, 30, 30, 128));
        QCOMPARE(karvo::disabledMaskPixel(qRgba(255, 255, 255, 255)), qRgba(255, 255, 255, 255));
        QCOMPARE(karvo::disabledMaskPixel(qRgba(100, 0, 0, 255)), qRgba(51, 51, 51, 255));
    }

    void activateBoxBlocksPointer()
    {
        int clicks = 0;
        auto* button = makeButton(QStringLiteral("b"), QStringLiteral("filled"), [&] { ++clicks; });
        ActivateBox box(button, false);
        box.resize(100, 50);
        box.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->testAttribute(Qt::WA_TransparentForMouseEvents));
        box.setActive(true);
        QVERIFY(!button->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void checkBoxWithoutHandlerIsDisabled()
    {
        CommonCheckBox off(true, {});
        QVERIFY(!off.isEnabled());
        std::optional<bool> got;
        CommonCheckBox on(false, [&](std::optional<bool> v) { got = v; });
        on.show();
        QTest::mouseClick(&on, Qt::LeftButton);
        QCOMPARE(got, std::optional<bool>(true));
    }

    void sections()
    {
        QVERIFY(generateSection({}, QStringLiteral("t")).isEmpty());
        const QList<QWidget*> untitled = generateSection({ new QLabel, new QLabel });
        QCOMPARE(untitled.size(), 3);
        QVERIFY(qobject_cast<Divider*>(untitled[1]));

        const QList<QWidget*> first = generateSection({ new QLabel }, QStringLiteral("t"), true);
        auto* header = qobject_cast<ListHeader*>(first[0]);
        QVERIFY(header);
        QCOMPARE(header->padding().top(), int(std::lround(theme().ap(8))));
        const QList<QWidget*> second = generateSection({ new QLabel }, QStringLiteral("t"));
        auto* later = qobject_cast<ListHeader*>(second[0]);
        QCOMPARE(later->padding(), listHeaderPadding());
        qDeleteAll(untitled);
        qDeleteAll(first);
        qDeleteAll(second);

        std::unique_ptr<QWidget> empty(generateSectionV2({}, QStringLiteral("t")));
        QVERIFY(!empty->findChild<ListHeader*>());
    }

    void inputGroupShapes_data()
    {
        QTest::addColumn<bool>("isFirst");
        QTest::addColumn<bool>("isLast");
        QTest::addColumn<bool>("isDecorator");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<bool>("divider");
        QTest::newRow("first") << true << false << false << 24.0 << 0.0 << true;
        QTest::newRow("middle") << false << false << false << 0.0 << 0.0 << true;
        QTest::newRow("last") << false << true << false << 0.0 << 24.0 << false;
        QTest::newRow("only") << true << true << false << 24.0 << 24.0 << false;
        QTest::newRow("drag copy") << true << false << true << 0.0 << 0.0 << false;
    }

    void inputGroupShapes()
    {
        QFETCH(bool, isFirst);
        QFETCH(bool, isLast);
        QFETCH(bool, isDecorator);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(bool, divider);
        CommonInputListItem::Props props;
        props.isFirst = isFirst;
        props.isLast = isLast;
        props.isDecorator = isDecorator;
        props.title = new QLabel(QStringLiteral("value"));
        CommonInputListItem item(props);
        QCOMPARE(item.cornerRadii(), std::pair(top, bottom));
        QCOMPARE(item.hasDivider(), divider);
    }

    void selectedInputPress_data()
    {
        QTest::addColumn<bool>("isDecorator");
        QTest::addColumn<bool>("isSelecting");
        QTest::addColumn<QString>("ran");
        QTest::newRow("drag copy") << true << true << QString();
        QTest::newRow("selecting") << false << true << QStringLiteral("select");
        QTest::newRow("browsing") << false << false << QStringLiteral("press");
    }

    void selectedInputPress()
    {
        QFETCH(bool, isDecorator);
        QFETCH(bool, isSelecting);
        QFETCH(QString, ran);
        QString got;
        CommonSelectedInputListItem::Props props;
        props.isDecorator = isDecorator;
        props.isSelecting = isSelecting;
        props.onSelected = [&] { got = QStringLiteral("select"); };
        props.onPressed = [&] { got = QStringLiteral("press"); };
        const auto action = CommonSelectedInputListItem::pressAction(props);
        if (action)
            action();
        QCOMPARE(got, ran);
    }

    void layerBackdropHoldsWhatLiesBeneath()
    {
        // A page with a red layer under a half see-through blue bar; the layer sits in the bar,
        // over a green neighbour; a yellow layer floats above the bar, a black one is hidden.
        QWidget page;
        page.resize(200, 100);
        (new Fill(Qt::red, &page))->setGeometry(0, 0, 200, 100);
        (new Fill(Qt::black, &page))->hide();
        auto* bar = new Fill(QColor(0, 0, 255, 128), &page);
        bar->setGeometry(50, 0, 100, 50);
        (new Fill(Qt::green, bar))->setGeometry(0, 0, 10, 50);
        auto* layer = new QWidget(bar);
        layer->setGeometry(0, 0, 100, 50);
        (new Fill(Qt::yellow, &page))->setGeometry(0, 0, 200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        LayerBackdrop backdrop(2);
        QVERIFY(backdrop.isStale(*layer));
        backdrop.take(*layer, page);
        QImage picture(layer->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&picture);
            backdrop.paint(painter, *layer);
        }
        QCOMPARE(picture.pixelColor(5, 25), QColor(Qt::green));
        const QColor blend = picture.pixelColor(60, 25);
        QVERIFY2(std::abs(blend.red() - 127) <= 2 && blend.green() == 0 && std::abs(blend.blue() - 128) <= 2,
            qPrintable(blend.name()));

        // Content steps keep the picture, two at the most; anything else or a new size takes it again.
        for (int i = 0; i < 2; ++i) {
            backdrop.markContentOnly();
            QVERIFY(!backdrop.isStale(*layer));
        }
        backdrop.markContentOnly();
        QVERIFY(backdrop.isStale(*layer));
        backdrop.take(*layer, page);
        QVERIFY(backdrop.isStale(*layer));
        backdrop.markContentOnly();
        layer->resize(90, 50);
        QVERIFY(backdrop.isStale(*layer));
    }

    void scrollToEnd()
    {
        QListWidget list;
        list.resize(200, 100);
        for (int i = 0; i < 50; ++i)
            list.addItem(QString::number(i));
        list.show();
        QScrollBar* bar = list.verticalScrollBar();
        int cancelled = 0;
        ScrollToEndBox box(&list, [&] { ++cancelled; });

        box.setDataSource(QList<int> { 1, 2 });
        QTest::qWait(300);
        QCOMPARE(bar->value(), 0);

        box.setEnable(true);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(cancelled, 0);

        for (int i = 0; i < 20; ++i)
            list.addItem(QString::number(i));
        box.setDataSource(QList<int> { 1, 2, 3 });
        QTRY_COMPARE(bar->value(), bar->maximum());

        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(cancelled, 1);
    }
};

KARVO_TEST_GUI_MAIN(TestUiWidgets)
#include "tst_ui_widgets.moc"
