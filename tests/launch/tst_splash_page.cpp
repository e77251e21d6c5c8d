#include "TestSupport.h"

#include "launch/SplashController.h"
#include "launch/SplashGradient.h"
#include "shell/MyApp.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <memory>

namespace {

const QColor teal = QColor::fromRgb(0x35, 0xA7, 0x9C);
const QColor blue = QColor::fromRgb(0x2F, 0x65, 0xF6);

// The colour of the gradient from the top left corner (start) to the bottom
// right one (end) at a point of a w x h rectangle: its place on the diagonal.
QColor expected(qreal x, qreal y, qreal w, qreal h, const QColor &start, const QColor &end)
{
    const qreal t = std::clamp((x * w + y * h) / (w * w + h * h), 0.0, 1.0);
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue()));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

QByteArray describe(const QColor &c)
{
    return c.name().toLatin1();
}

} // namespace

// The splash page's own drawing: the brand gradient and the late mark.
class TestSplashPage : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;

    std::unique_ptr<QQuickWindow> create(const QByteArray &qml, const QVariantMap &properties = {})
    {
        QQmlComponent component(m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Page.qml")));
        auto window = std::unique_ptr<QQuickWindow>(
            qobject_cast<QQuickWindow *>(component.createWithInitialProperties(properties)));
        if (!window)
            qWarning().noquote() << component.errorString();
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        MyApp::loadFonts();
        m_engine = new QQmlEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }

    // The small picture the graphics API stretches: every texel holds the
    // gradient's colour at its centre once stretched over the item, so linear
    // filtering between texels gives back the gradient itself.
    void pictureSamplesTheGradientAtTexelCentres_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QSize>("texels");
        QTest::newRow("start window") << QSizeF(450, 800) << QSize(57, 100);
        QTest::newRow("working window") << QSizeF(1200, 800) << QSize(150, 100);
        QTest::newRow("fractional size") << QSizeF(451.5, 799.25) << QSize(57, 100);
        QTest::newRow("smaller than a texel") << QSizeF(3, 5) << QSize(2, 2);
    }
    void pictureSamplesTheGradientAtTexelCentres()
    {
        QFETCH(QSizeF, size);
        QFETCH(QSize, texels);
        const QImage picture = SplashGradient::picture(size, teal, blue);
        QCOMPARE(picture.size(), texels);
        const qreal xStep = size.width() / texels.width();
        const qreal yStep = size.height() / texels.height();
        for (int row = 0; row < texels.height(); ++row) {
            for (int column = 0; column < texels.width(); ++column) {
                const QColor got = picture.pixelColor(column, row);
                const QColor want = expected((column + 0.5) * xStep, (row + 0.5) * yStep, size.width(),
                                             size.height(), teal, blue);
                if (!near(got, want, 1))
                    QFAIL(qPrintable(QStringLiteral("texel %1,%2: %3, not %4")
                                         .arg(column)
                                         .arg(row)
                                         .arg(got.name(), want.name())));
            }
        }
    }

    // Drawn by the renderer inside the item's own rectangle wherever the
    // item sits, along its diagonal, and again after a resize and a colour
    // change.
    void drawsTheDiagonalGradientInItsRectangle()
    {
        auto window = create("import QtQuick\n"
            "import Tradvale\n"
            "Window {\n"
            "    width: 300; height: 200; color: \"white\"; visible: true\n"
            "    property alias gradient: gradient\n"
            "    SplashGradient {\n"
            "        id: gradient\n"
            "        x: 40; y: 30; width: 200; height: 120\n"
            "        startColor: \"#35A79C\"; endColor: \"#2F65F6\"\n"
            "    }\n"
            "}\n");
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *item = window->property("gradient").value<QQuickItem *>();
        QVERIFY(item);

        const auto check = [&](const QColor &start, const QColor &end) {
            const QImage shot = window->grabWindow();
            const qreal w = item->width();
            const qreal h = item->height();
            const QPointF origin = item->position();
            // Corners, the centre and points off the diagonal, sampled at
            // pixel centres a pixel inside the edges.
            for (const QPointF &p : {QPointF(1, 1), QPointF(w - 2, h - 2), QPointF(w / 2, h / 2),
                                     QPointF(w - 2, 1), QPointF(1, h - 2), QPointF(w / 4, h * 3 / 4)}) {
                const QPoint pixel = (origin + p).toPoint();
                const QColor got = shot.pixelColor(pixel);
                const QColor want = expected(pixel.x() - origin.x() + 0.5, pixel.y() - origin.y() + 0.5, w, h,
                                             start, end);
                QVERIFY2(near(got, want, 2), describe(got) + " at " + QByteArray::number(p.x()) + ","
                                                 + QByteArray::number(p.y()) + ", not " + describe(want));
            }
            // Nothing outside the item's rectangle.
            QCOMPARE(shot.pixelColor((origin + QPointF(-2, h / 2)).toPoint()), QColor(Qt::white));
            QCOMPARE(shot.pixelColor((origin + QPointF(w / 2, h + 2)).toPoint()), QColor(Qt::white));
        };
        check(teal, blue);

        item->setSize(QSizeF(250, 160));
        QTRY_COMPARE(window->grabWindow().pixelColor(QPoint(40 + 240, 30 + 155)) != QColor(Qt::white), true);
        check(teal, blue);

        item->setProperty("startColor", QColor(Qt::red));
        item->setProperty("endColor", QColor(Qt::black));
        check(QColor(Qt::red), QColor(Qt::black));
    }

    // The entrance starts from nothing, so the mark is asked for only once
    // the first frame is out; the card keeps its size when it arrives.
    void markLoadsAfterTheFirstFrame()
    {
        SplashController controller;
        auto window = create("import QtQuick\n"
            "import Tradvale\n"
            "Window {\n"
            "    id: window\n"
            "    required property SplashController controller\n"
            "    width: 450; height: 800; visible: true\n"
            "    SplashActivity { anchors.fill: parent; controller: window.controller }\n"
            "}\n",
                             {{QStringLiteral("controller"), QVariant::fromValue(&controller)}});
        QVERIFY(window);
        auto *mark = window->findChild<QQuickItem *>(QStringLiteral("splashMark"));
        QVERIFY(mark);
        QCOMPARE(mark->property("source").toUrl(), QUrl());
        const QSizeF card = mark->parentItem()->parentItem()->size();

        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(mark->property("source").toUrl(), QUrl(QStringLiteral("qrc:/assets/images/icon.svg")));
        QTRY_COMPARE(mark->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(mark->parentItem()->parentItem()->size(), card);
    }
};

TRADVALE_TEST_MAIN(TestSplashPage)
#include "tst_splash_page.moc"
