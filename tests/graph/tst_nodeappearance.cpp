// How an item box is drawn: the geometry of its parts, the status discs, the gradient and
// the title lines.

#include "app/colors.h"
#include "graph/graphscene.h"
#include "graph/node.h"
#include "support/scratchsettings.h"
#include "support/stubitem.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

// Checks how an item box is laid out and drawn, from pure geometry up to rendered pixels. The
// data-driven tests compare rectangles, status discs, gradient stops and title lines with fixed
// values, mostly through functions that need no scene. The last test paints a whole item into an
// image and samples single pixels, which ties the parts together: the status icon must appear
// where its rectangle says and in the colour of its pixmap. The expected numbers belong to a box
// of 180 by 90.
class TstNodeAppearance : public QObject
{
    Q_OBJECT

private slots:
    void boxRectangles_data()
    {
        QTest::addColumn<QRectF>("actual");
        QTest::addColumn<QRectF>("expected");
        // The rectangles are computed while the table is built and stored by value, so the item
        // need not outlive this function.
        StubItem item;
        QTest::newRow("status icon") << item.statusIconRect() << QRectF(4.86, 36.9, 16.2, 16.2);
        QTest::newRow("content") << item.contentRect() << QRectF(22.2, 6, 135.6, 78);
        // The content height of 78 is shared out downwards: the title takes 46.8 and ends at 52.8,
        // the subtitle takes 15.6 and ends at 68.4, and the rest reaches 84. With a comment the
        // lower area gives up the subtitle's strip and starts at 68.4.
        QTest::newRow("title") << item.titleRect() << QRectF(22.2, 6, 135.6, 46.8);
        QTest::newRow("subtitle") << item.subtitleRect() << QRectF(22.2, 52.8, 135.6, 15.6);
        QTest::newRow("lower") << item.lowerRect(false) << QRectF(22.2, 52.8, 135.6, 31.2);
        QTest::newRow("lower, comment") << item.lowerRect(true) << QRectF(22.2, 68.4, 135.6, 15.6);
        QTest::newRow("progress bar")
            << item.progressBarRect(false) << QRectF(35.76, 65.28, 108.48, 6.24);
        // The badges are 14.4 squares placed 10.08 apart, so neighbours overlap by 4.32. The
        // middle one is centred on the box at y = 45, as is the base.
        QTest::newRow("badge base") << item.badgeRect(7) << QRectF(160.848, 30.6, 14.4, 28.8);
        QTest::newRow("badge top") << item.badgeRect(0) << QRectF(160.848, 27.72, 14.4, 14.4);
        QTest::newRow("badge middle") << item.badgeRect(1) << QRectF(160.848, 37.8, 14.4, 14.4);
        QTest::newRow("badge bottom") << item.badgeRect(2) << QRectF(160.848, 47.88, 14.4, 14.4);
    }

    void boxRectangles()
    {
        QFETCH(QRectF, actual);
        QFETCH(QRectF, expected);
        // The edges come from floating-point products, so they are compared within a small
        // absolute tolerance. The message prints the actual rectangle because a failed condition
        // alone would not show it.
        const auto near = [](double a, double b) { return qAbs(a - b) < 1e-9; };
        QVERIFY2(near(actual.x(), expected.x()) && near(actual.y(), expected.y()) &&
                     near(actual.width(), expected.width()) &&
                     near(actual.height(), expected.height()),
                 qPrintable(QString("%1 %2 %3 %4")
                                .arg(actual.x())
                                .arg(actual.y())
                                .arg(actual.width())
                                .arg(actual.height())));
    }

    void statusPixmap_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QColor>("disc");
        QTest::newRow("empty") << int(StatusIconEmpty) << QColor(Qt::gray);
        QTest::newRow("processing") << int(StatusIconProcessing) << QColor(Qt::lightGray);
        QTest::newRow("up to date") << int(StatusIconUpToDate) << QColor(0x00, 0xAA, 0x00);
        QTest::newRow("warnings") << int(StatusIconWarnings) << QColor(0xFD, 0x9A, 0x00);
        QTest::newRow("error") << int(StatusIconError) << QColor(0xAA, 0x00, 0x00);
        // Shares its disc colour with the processing icon, so the disc alone does not tell these
        // two states apart.
        QTest::newRow("needs update") << int(StatusIconNeedsUpdate) << QColor(Qt::lightGray);
    }

    void statusPixmap()
    {
        QFETCH(int, icon);
        QFETCH(QColor, disc);
        const QImage image = nodeStatusPixmap(icon, 16).toImage();
        QCOMPARE(image.size(), QSize(16, 16));
        // Corners stay transparent; the disc's rim (outside the glyph square) has its colour.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(15, 15)), 0);
        // Samples the rim near the top and near the left edge, where the glyph, which stays within
        // pixels 4 to 11, cannot cover the disc.
        QCOMPARE(QColor(image.pixel(8, 2)).rgb(), disc.rgb());
        QCOMPARE(QColor(image.pixel(2, 8)).rgb(), disc.rgb());
        // The glyph is white somewhere inside.
        bool white = false;
        // One nearly white pixel is enough; the threshold of 230 allows for smoothed strokes that
        // do not reach pure white.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                white =
                    white || (qRed(image.pixel(x, y)) > 230 && qGreen(image.pixel(x, y)) > 230 &&
                              qBlue(image.pixel(x, y)) > 230);
        QVERIFY(white);
    }

    void unknownIconDrawsNothing()
    {
        // An unknown icon still yields a pixmap of the requested size, only fully transparent, so
        // callers can draw it without a special case.
        const QImage image = nodeStatusPixmap(9, 16).toImage();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }

    void gradient_data()
    {
        QTest::addColumn<int>("effect");
        QTest::addColumn<QColor>("fill");
        // The stops are v + up1, v + up2, v - down2 and v - down1, capped at 255. For white that
        // gives 255, 255, 255 - 40 = 215 and 255 - 80 = 175; for v = 100 it gives 150, 120, 95 and
        // 80.
        QTest::addColumn<QList<int>>("values"); // HSV values at the four stops
        // v = 255: f = 2, up1 = min(255, 200) = 200, up2 = 160, down1 = min(102, 80) = 80,
        // down2 = 40.
        QTest::newRow("10 white") << 10 << QColor(255, 255, 255) << QList<int>{255, 255, 215, 175};
        // v = 100: f = 1, up1 = min(50, 100) = 50, up2 = 20, down1 = min(20, 40) = 20,
        // down2 = 5.
        QTest::newRow("5 dark") << 5 << QColor(100, 50, 50) << QList<int>{150, 120, 95, 80};
    }

    void gradient()
    {
        QFETCH(int, effect);
        QFETCH(QColor, fill);
        QFETCH(QList<int>, values);
        const QLinearGradient g = Node::boxGradient(fill, effect, QRectF(0, 0, 180, 90));
        const QGradientStops stops = g.stops();
        QCOMPARE(stops.size(), 4);
        // The second stop sits just short of the middle, which makes the change from the light to
        // the dark half a sharp edge.
        QCOMPARE(stops.at(1).first, 0.4999);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(stops.at(i).second.value(), values.at(i));
            // Only the brightness may change. White has no hue and reports -1, and the derived
            // greys must do the same.
            QCOMPARE(stops.at(i).second.hsvHue(), fill.hsvHue());
        }
        QCOMPARE(g.start(), QPointF(90, 0));
        QCOMPARE(g.finalStop(), QPointF(90, 90));
    }

    void titleLines_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain") << "Sort" << QStringList{"Sort"};
        QTest::newRow("bracket") << "sales.xlsx[2024]" << QStringList{"sales.xlsx", "[2024]"};
        QTest::newRow("first bracket") << "a[b]c[d]" << QStringList{"a", "[b]c[d]"};
        // The split happens before the first bracket, which stays with the second line. A bracket
        // at the very start causes no split, as the first line would be empty.
        QTest::newRow("leading bracket") << "[only]" << QStringList{"[only]"};
    }

    void titleLines()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, lines);
        QCOMPARE(Node::titleLines(label), lines);
    }

    // A rendered item: the selected border takes the selection colour, the unselected one the
    // item's border colour; a done item shows a green disc at its status icon.
    void paintedBox()
    {
        ScratchSettings scratch;
        // Fix the scheme before painting, so the sampled colours do not depend on stored settings.
        scratch.settings().setColorScheme(SchemeQuartzite);
        GraphScene scene;
        auto *item = new StubItem(QStringLiteral("Input"), true);
        scene.addItem(item);
        item->setStatus(StatusDone, false);
        // Paints in the item's own coordinates, so image pixels match the box geometry directly.
        // The null option and widget mean that paint has to manage without either.
        const auto render = [&]() {
            QImage image(180, 90, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            item->paint(&painter, nullptr, nullptr);
            return image;
        };
        QImage plain = render();
        QCOMPARE(QColor(plain.pixel(90, 1)).rgb(), item->borderColor(true).rgb());
        const QRectF icon = item->statusIconRect();
        const QColor disc(plain.pixel(int(icon.center().x()), int(icon.top() + 2)));
        const QColor expected(nodeStatusPixmap(item->statusIcon(), 16).toImage().pixel(8, 2));
        // The icon is drawn at a fractional position and a size of 16.2, so its pixels are blended
        // and match the 16 pixel reference only roughly.
        QVERIFY2(qAbs(disc.red() - expected.red()) < 40 &&
                     qAbs(disc.green() - expected.green()) < 40,
                 qPrintable(disc.name() + " " + expected.name()));
        item->setSelected(true);
        QImage selected = render();
        QCOMPARE(QColor(selected.pixel(90, 2)).rgb(), QColor(0xf6a102).rgb());
    }
};

QTEST_MAIN(TstNodeAppearance)
#include "tst_nodeappearance.moc"
