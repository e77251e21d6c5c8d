// Every screen of the route table, and every dialog and sheet it holds, drawn
// offscreen in both colour schemes: each visible text and icon glyph must
// stand out from what is drawn behind it (4.5:1, 3:1 for large text). The
// background is read from a frame drawn with the texts hidden, so whatever
// draws it (a palette token, a style's own fill, a gradient, a veil) counts.
#include "CounterCustomer.h"
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "QmlDriver.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "business/BusinessHomeController.h"
#include "business/BusinessRouteNames.h"
#include "core/Clock.h"
#include "net/SessionManager.h"
#include "orders/OrdersRouteNames.h"
#include "shell/AppRoutes.h"
#include "shell/MyApp.h"
#include "ui/AccessiblePress.h"
#include "ui/AppColor.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"
#include "ui/ToastHelper.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {

struct TextSample
{
    QQuickItem *item;
    QString text;
    QColor color;
    qreal opacity;
    QRectF rect;
    bool large;
};

bool isTextItem(const QQuickItem *item)
{
    const QMetaObject *meta = item->metaObject();
    return meta->inherits(&QQuickItem::staticMetaObject)
           && (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

qreal effectiveOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

// `window` narrows to the clip of every clipping ancestor, so rows scrolled
// out of a list do not count.
void collect(QQuickItem *item, QRectF window, QList<TextSample> &out)
{
    if (!item->isVisible() || item->opacity() < 0.05)
        return;
    if (item->clip())
        window = window.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    if (isTextItem(item) && item->isEnabled()) {
        const QString text = item->property("displayText").isValid() ? item->property("displayText").toString()
                                                                       : item->property("text").toString();
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersected(window);
        if (!text.trimmed().isEmpty() && rect.width() >= 2 && rect.height() >= 2) {
            const QFont font = item->property("font").value<QFont>();
            const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96 / 72;
            const bool large = px >= 24 || (font.bold() && px >= 18.66);
            out.append({item, text.left(40), item->property("color").value<QColor>(), effectiveOpacity(item), rect,
                        large});
        }
    }
    for (QQuickItem *child : item->childItems())
        collect(child, window, out);
}

// The most frequent colour under the text's box in a frame drawn without it.
QColor backgroundUnder(const QImage &image, const QRectF &rect, qreal dpr)
{
    QHash<QRgb, int> counts;
    const QRect box = QRectF(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr)
                          .toAlignedRect()
                          .intersected(image.rect());
    const int step = std::max(1, std::min(box.width(), box.height()) / 12);
    for (int y = box.top(); y <= box.bottom(); y += step)
        for (int x = box.left(); x <= box.right(); x += step)
            ++counts[image.pixel(x, y) | 0xFF000000];
    QRgb best = 0xFFFFFFFF;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

QColor over(const QColor &top, qreal alpha, const QColor &below)
{
    return QColor::fromRgbF(top.redF() * alpha + below.redF() * (1 - alpha),
                            top.greenF() * alpha + below.greenF() * (1 - alpha),
                            top.blueF() * alpha + below.blueF() * (1 - alpha));
}

} // namespace

class TestContrast : public QObject
{
    Q_OBJECT

    FakePlatform *m_platform = nullptr;
    FakeBackend *m_backend = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    QObject *currentScreen() const { return QmlDriver::currentScreen(m_window); }
    QQuickItem *currentPage() const { return QmlDriver::currentPage(m_window); }

    // The texts under `root` that read below their threshold.
    QStringList failures(QQuickItem *root, const QString &where)
    {
        QList<TextSample> samples;
        collect(root, QRectF(0, 0, m_window->width(), m_window->height()), samples);
        if (samples.isEmpty())
            return {};
        QList<qreal> opacities;
        for (const TextSample &s : samples) {
            opacities << s.item->opacity();
            s.item->setOpacity(0);
        }
        const QImage frame = m_window->grabWindow();
        for (int i = 0; i < samples.size(); ++i)
            samples[i].item->setOpacity(opacities[i]);

        QStringList out;
        for (const TextSample &s : samples) {
            const QColor behind = backgroundUnder(frame, s.rect, frame.devicePixelRatio());
            const QColor drawn = over(s.color, s.color.alphaF() * s.opacity, behind);
            const qreal ratio = AppColor::contrast(drawn, behind);
            const qreal needed = s.large ? 3.0 : 4.5;
            if (ratio + 0.005 < needed) {
                out << QStringLiteral("%1: \"%2\" %3 on %4 = %5 (needs %6)")
                           .arg(where, s.text, drawn.name(), behind.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(needed);
            }
        }
        return out;
    }

    // Interactive: a button of any kind, an item that takes the focus by
    // Tab (fields, lists, rows), or one that answers a tap. Each needs a role
    // and a name a screen reader reads, and, unless it is a text field, a
    // press through the accessibility tree that reaches what a click does.
    static QStringList inaccessibleControls(QQuickItem *root, const QString &where)
    {
        QStringList out;
        QList<QQuickItem *> items{root};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            if (!item->isVisible())
                continue;
            items += item->childItems();
            const bool tapped = std::any_of(item->children().cbegin(), item->children().cend(), [](QObject *child) {
                return child->inherits("QQuickTapHandler") && child->property("enabled").toBool();
            });
            const bool interactive = item->inherits("QQuickAbstractButton") || item->activeFocusOnTab() || tapped;
            if (!interactive || !item->isEnabled())
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            const QAccessible::Role role = iface ? iface->role() : QAccessible::NoRole;
            const QString what = QStringLiteral("%1: %2 \"%3\" \"%4\" (role %5)")
                                     .arg(where, QString::fromLatin1(item->metaObject()->className()),
                                          item->objectName(), name)
                                     .arg(int(role));
            if (name.trimmed().isEmpty() || role == QAccessible::NoRole || role == QAccessible::StaticText
                || role == QAccessible::Client) {
                out << what;
                continue;
            }
            const bool editor = role == QAccessible::EditableText || item->inherits("QQuickTextInput")
                                || item->inherits("QQuickTextEdit");
            // Lists and grids are moved in by the keys; their entries are pressed.
            // So are a slider and a drop-down list: by the arrows and their
            // value, not a press.
            const bool container = role == QAccessible::List || role == QAccessible::Table
                                   || role == QAccessible::Tree || role == QAccessible::ComboBox
                                   || role == QAccessible::Slider || item->inherits("QQuickItemView");
            if (editor || container)
                continue;
            QAccessibleActionInterface *actions = iface->actionInterface();
            const bool listed = actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
            if (!listed || !AccessiblePress::answersPress(item))
                out << what + QStringLiteral(": no working press action");
        }
        return out;
    }

    static QList<QObject *> popupsOf(QObject *page)
    {
        QList<QObject *> popups;
        for (QObject *child : page->findChildren<QObject *>()) {
            if (child->inherits("QQuickPopup"))
                popups << child;
        }
        return popups;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_platform = new FakePlatform;
        m_backend = new FakeBackend(this);
        m_backend->useAsAppBackend();
        syncAwait(SessionManager::initSharedPrefrence());
        const qint64 now = Clock::instance().nowMs();
        SessionManager::startSession(makeJwtExpiringIn(now, 3600, {{"sub", "u1"}, {"role", "merchant"}}),
                                     makeJwtExpiringIn(now, 86400));
        MyApp::loadFonts();
        // As in a screen reader's session: the controls build their
        // accessibility from the start.
        QAccessible::setActive(true);
        m_engine = MyApp::build();
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->resize(450, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        delete m_platform;
    }

    void everyScreenReadsInBothSchemes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            for (const auto &route : AppRoutes::table()) {
                if (route.name == QLatin1String(AppRoutes::webPage) || route.name == QLatin1String(OrdersRoutes::paymentPage))
                    continue; // needs the web engine started first: see tst_webview_page, tst_payment_webview
                QTest::newRow(qPrintable(route.name + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"))))
                    << route.name << dark;
            }
        }
    }

    void everyScreenReadsInBothSchemes()
    {
        QFETCH(QString, route);
        QFETCH(bool, dark);
        // The in-app web page draws someone else's page with Qt WebEngine,
        // which cannot run on the software scene graph this test reads back.
        if (route == QLatin1String("/web-page"))
            QSKIP("web content is not drawn from the palette");
        ToastHelper::instance().clear();
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        Navigator &nav = Navigator::instance();
        nav.replaceAll(route, QVariantMap{{"listing_id", "L1"}, {"conversation_id", "c1"}, {"title", "Chat"}});
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(currentPage() && !stack->property("busy").toBool());
        QTest::qWait(route == QLatin1String("/splash") ? 1500 : 150); // first loads, the splash's entrance
        // A notice of a first load that found no backend lies over the page
        // for a moment; the page's own text is read without it.
        if (ToastHelper::instance().current()) {
            ToastHelper::instance().clear();
            QTest::qWait(400);
        }

        QStringList failed = failures(m_window->contentItem(), route);
        // Each dialog and sheet of the page, opened on its own.
        for (QObject *popup : popupsOf(currentScreen())) {
            QMetaObject::invokeMethod(popup, "open");
            QTRY_VERIFY(popup->property("opened").toBool());
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QVERIFY(content && content->parentItem());
            failed += failures(content->parentItem(), route + QStringLiteral(" popup ") + popup->objectName());
            QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("\n"))));
    }

    // The owner's working tabs of the business home, which the route table
    // reaches only through the home: the counter, the settings and the four
    // money tabs, narrow and wide, in both schemes, with their dialogs.
    void businessTabsReadInBothSchemes_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            for (const int width : {450, 1200}) {
                for (const char *tab : {"pos", "settings", "campaigns", "orders", "billing", "quotes"}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(QLatin1String(tab)).arg(width).arg(
                            dark ? QStringLiteral("dark") : QStringLiteral("light"))))
                        << QString::fromLatin1(tab) << width << dark;
                }
            }
        }
    }

    void businessTabsReadInBothSchemes()
    {
        QFETCH(QString, tab);
        QFETCH(int, width);
        QFETCH(bool, dark);
        ToastHelper::instance().clear();
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        m_window->resize(width, 800);
        QTRY_COMPARE(m_window->width(), width);
        Navigator &nav = Navigator::instance();
        nav.replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(currentPage() && !stack->property("busy").toBool());
        auto *home = qobject_cast<BusinessHomeController *>(nav.currentController());
        QVERIFY(home);
        home->navigateToTabKey(tab);
        QCOMPARE(home->currentTabKey(), tab);
        QTest::qWait(300); // the tab's first loads
        if (ToastHelper::instance().current()) {
            ToastHelper::instance().clear();
            QTest::qWait(400);
        }
        const QString where = tab + u' ' + QString::number(width) + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"));
        QStringList failed = failures(m_window->contentItem(), where);
        // The counter again with a customer chosen: their card.
        if (tab == QLatin1String("pos")) {
            QVERIFY(showCounterCustomer(currentPage()));
            failed += failures(m_window->contentItem(), where + QStringLiteral(" customer card"));
        }
        for (QObject *popup : popupsOf(currentScreen())) {
            QMetaObject::invokeMethod(popup, "open");
            QTRY_VERIFY(popup->property("opened").toBool());
            // A notice of a load that found no backend may have come since.
            if (ToastHelper::instance().current()) {
                ToastHelper::instance().clear();
                QTest::qWait(400);
            }
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QVERIFY(content && content->parentItem());
            failed += failures(content->parentItem(), where + QStringLiteral(" popup ") + popup->objectName());
            QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
        m_window->resize(450, 800);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("\n"))));
    }

    // Every control a person can reach with the keyboard or the pointer has
    // a role and a name a screen reader reads, on every screen and in every
    // dialog and sheet; the end-to-end tests find controls by them.
    void everyControlHasARoleAndAName_data()
    {
        QTest::addColumn<QString>("route");
        for (const auto &route : AppRoutes::table()) {
            if (route.name != QLatin1String(AppRoutes::webPage) && route.name != QLatin1String(OrdersRoutes::paymentPage))
                QTest::newRow(qPrintable(route.name)) << route.name;
        }
    }

    void everyControlHasARoleAndAName()
    {
        QFETCH(QString, route);
        Theme::instance().setMode(Theme::Mode::Light);
        Navigator::instance().replaceAll(route, QVariantMap{{"listing_id", "L1"}, {"conversation_id", "c1"}});
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(currentPage() && !stack->property("busy").toBool());

        QStringList unnamed = inaccessibleControls(currentPage(), route);
        for (QObject *popup : popupsOf(currentScreen())) {
            QMetaObject::invokeMethod(popup, "open");
            QTRY_VERIFY(popup->property("opened").toBool());
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            // A list in the popup may still be making its rows (a row's
            // text comes when it is complete): read it once they are.
            QStringList inPopup;
            const auto allNamed = [&] {
                inPopup = inaccessibleControls(content->parentItem(), route + QStringLiteral(" popup"));
                return inPopup.isEmpty();
            };
            (void)QTest::qWaitFor(allNamed, 3000);
            unnamed += inPopup;
            QMetaObject::invokeMethod(popup, "close");
            QTRY_VERIFY(!popup->property("visible").toBool());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("\n"))));
    }

    // What only shows for a moment or in one mode, at a narrow and a wide
    // window in both schemes: the search's type chips, the shared tooltip,
    // and each kind of notice over the page.
    void passingSurfacesRead_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        for (const int width : {450, 1200}) {
            for (const bool dark : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(width).arg(dark ? "dark" : "light")))
                    << width << dark;
        }
    }

    void passingSurfacesRead()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        const QString where = QStringLiteral("%1 px %2").arg(width).arg(dark ? "dark" : "light");
        m_window->resize(width, 800);
        ToastHelper::instance().clear();
        Theme::instance().setMode(dark ? Theme::Mode::Dark : Theme::Mode::Light);
        Navigator::instance().replaceAll(QStringLiteral("/marketplace-home"));
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(currentPage() && !stack->property("busy").toBool());
        QMetaObject::invokeMethod(Navigator::instance().currentController(), "search", Q_ARG(QString, QStringLiteral("a")));
        QTest::qWait(400);
        ToastHelper::instance().clear();
        QStringList failed = failures(m_window->contentItem(), where + QStringLiteral(" search"));

        QQuickItem *cart = nullptr;
        QList<QQuickItem *> items{currentPage()};
        while (!items.isEmpty() && !cart) {
            QQuickItem *item = items.takeFirst();
            items += item->childItems();
            if (item->objectName() == QLatin1String("cartButton") && item->isVisible())
                cart = item;
        }
        QVERIFY(cart);
        QQmlExpression show(qmlContext(cart), cart, QStringLiteral("ToolTip.show(\"Cart\", -1)"));
        show.evaluate();
        QVERIFY(!show.hasError());
        auto *tip = QQmlExpression(qmlContext(cart), cart, QStringLiteral("ToolTip.toolTip")).evaluate().value<QObject *>();
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("visible").toBool());
        auto *tipText = tip->property("contentItem").value<QQuickItem *>();
        QVERIFY(tipText);
        QTRY_COMPARE(effectiveOpacity(tipText), 1.0); // its entrance
        failed += failures(m_window->contentItem(), where + QStringLiteral(" tooltip"));
        // Beside its control, not a finger's width away.
        QVERIFY(tip->property("visible").toBool());
        const qreal tipY = tip->property("y").toReal();
        const qreal gap = tipY >= 0 ? tipY - cart->height() : -(tipY + tip->property("height").toReal());
        QVERIFY2(gap >= 0 && gap <= 8, qPrintable(QStringLiteral("the tooltip lies %1 px from its control").arg(gap)));
        // A notice shown while a tooltip is up still keeps clear of the
        // page's controls. (The tooltip goes afterwards: half faded, its
        // text would be measured on a blend.)
        ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Title"), QStringLiteral("The message of the notice"));
        QTest::qWait(100);
        QCOMPARE(effectiveOpacity(tipText), 1.0);
        failed += failures(m_window->contentItem(), where + QStringLiteral(" notice over a tooltip"));
        QQmlExpression(qmlContext(cart), cart, QStringLiteral("ToolTip.hide()")).evaluate();
        QTRY_VERIFY(!tip->property("visible").toBool());

        for (const auto kind : {ToastHelper::Kind::Error, ToastHelper::Kind::Success, ToastHelper::Kind::Info}) {
            ToastHelper::instance().clear();
            ToastHelper::showNotice(kind, QStringLiteral("Title"), QStringLiteral("The message of the notice"));
            QTest::qWait(100);
            failed += failures(m_window->contentItem(), where + QStringLiteral(" notice %1").arg(int(kind)));
        }
        ToastHelper::instance().clear();
        ToastHelper::show(QStringLiteral("Title"), QStringLiteral("The plain notice"));
        QTest::qWait(100);
        failed += failures(m_window->contentItem(), where + QStringLiteral(" plain notice"));
        ToastHelper::instance().clear();
        m_window->resize(450, 800);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QStringLiteral("\n"))));
    }

    // The notice presets read on their fills, and the kit's text tokens on
    // the surfaces they are meant for, in both schemes.
    void paletteTextPairs_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("fill");
        QTest::addColumn<qreal>("needed");
        const char *onSurfaces[] = {"label", "textSecondary", "link", "danger", "success", "warning"};
        for (const char *token : onSurfaces) {
            for (const char *fill : {"background", "surface", "inputBackground"})
                QTest::newRow(QByteArray(token) + " on " + fill) << QByteArray(token) << QByteArray(fill) << 4.5;
        }
        QTest::newRow("onAccent on accent") << QByteArray("onAccent") << QByteArray("accent") << 4.5;
        QTest::newRow("onDanger on danger") << QByteArray("onDanger") << QByteArray("danger") << 4.5;
        QTest::newRow("onInfo on info") << QByteArray("onInfo") << QByteArray("info") << 4.5;
        QTest::newRow("onWarningSurface") << QByteArray("onWarningSurface") << QByteArray("warningSurface") << 4.5;
        QTest::newRow("warning on warningSurface") << QByteArray("warning") << QByteArray("warningSurface") << 4.5;
        for (const char *fill : {"noticeError", "noticeSuccess", "noticeInfo", "noticeWarning"})
            QTest::newRow(QByteArray("onNotice on ") + fill) << QByteArray("onNotice") << QByteArray(fill) << 4.5;
        QTest::newRow("border on surface") << QByteArray("border") << QByteArray("surface") << 3.0;
        QTest::newRow("border on background") << QByteArray("border") << QByteArray("background") << 3.0;
        QTest::newRow("border on inputBackground") << QByteArray("border") << QByteArray("inputBackground") << 3.0;
        QTest::newRow("focus on surface") << QByteArray("focus") << QByteArray("surface") << 3.0;
        QTest::newRow("focus on background") << QByteArray("focus") << QByteArray("background") << 3.0;
    }

    void paletteTextPairs()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, fill);
        QFETCH(qreal, needed);
        for (const bool dark : {false, true}) {
            const qreal ratio = AppColor::contrast(AppColor::token(text, dark), AppColor::token(fill, dark));
            QVERIFY2(ratio >= needed, qPrintable(QStringLiteral("%1 scheme: %2").arg(dark ? "dark" : "light").arg(ratio)));
        }
    }
};

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    // A frame that can be read back pixel by pixel without a GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    TestContrast tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_contrast.moc"
