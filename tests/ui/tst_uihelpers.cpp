#include "FakeClock.h"
#include "TestSupport.h"

#include "shell/MyApp.h"
#include "ui/AppColor.h"
#include "ui/IconMapper.h"
#include "ui/ResponsiveLayout.h"
#include "ui/Theme.h"
#include "ui/ToastHelper.h"
#include "ui/Validators.h"

#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainterPath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QWheelEvent>

#include <memory>

using Getter = QColor (*)();
Q_DECLARE_METATYPE(Getter)

class UiHelpersTest : public QObject
{
    Q_OBJECT

    // The window `qml` describes, once shown; nothing if it does not build.
    static std::unique_ptr<QObject> showWindow(QQmlEngine &engine, const QString &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml.toUtf8(), QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        if (!window || !QTest::qWaitForWindowExposed(window)) {
            qWarning() << component.errorString();
            return nullptr;
        }
        return root;
    }

private Q_SLOTS:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        m_clock = std::make_unique<FakeClock>();
    }

    void cleanup()
    {
        ToastHelper::instance().clear();
        m_clock.reset();
        Theme::instance().setMode(Theme::Mode::System);
        Theme::instance().setSystemPrefersDark(false);
    }

    void themeColours_data()
    {
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        const auto row = [](const char *name, Getter getter, QRgb light, QRgb dark) {
            QTest::newRow(name) << getter << QColor::fromRgba(light) << QColor::fromRgba(dark);
        };
        row("background", &AppColor::background, 0xFFF5F6FC, 0xFF060812);
        row("label", &AppColor::label, 0xFF384050, 0xFFE8EAF0);
        row("sublabel", &AppColor::sublabel, 0xFF727986, 0xFF9BA3AF);
        row("hint", &AppColor::hint, 0xFF9E9E9E, 0xFF6B7280);
        row("surface", &AppColor::surface, 0xFFFFFFFF, 0xFF1A1D2E);
        row("inputBackground", &AppColor::inputBackground, 0xFFF5F5F5, 0xFF12151F);
    }

    // Light until a theme is chosen; switching the theme switches every
    // colour and tells bound views.
    void themeColours()
    {
        QFETCH(Getter, getter);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        QSignalSpy changed(&AppColor::instance(), &AppColor::themeChanged);

        QCOMPARE(getter(), light);
        Theme::instance().setMode(Theme::Mode::Dark);
        QCOMPARE(getter(), dark);
        Theme::instance().setMode(Theme::Mode::Light);
        QCOMPARE(getter(), light);
        QCOMPARE(changed.count(), 2);
    }

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        const auto row = [](const char *status, QRgb text, QRgb background) {
            QTest::newRow(status) << QString::fromUtf8(status) << QColor::fromRgba(text)
                                  << QColor::fromRgba(background);
        };
        row("PENDING", 0xFFE65100, 0xFFFFE0B2);
        row("paid", 0xFF1565C0, 0xFFBBDEFB);
        row("Shipped", 0xFF6A1B9A, 0xFFE1BEE7);
        row("DELIVERED", 0xFF2E7D32, 0xFFC8E6C9);
        row("cancelled", 0xFFC62828, 0xFFFFCDD2);
        row(" PAID", 0xFF424242, 0xFFEEEEEE);
        row("COMPLETED", 0xFF424242, 0xFFEEEEEE);
        row("DISPUTED", 0xFF424242, 0xFFEEEEEE);
        row("", 0xFF424242, 0xFFEEEEEE);
    }

    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        QCOMPARE(AppColor::getStatusTextColor(status), text);
        QCOMPARE(AppColor::getStatusBgColor(status), background);
    }

    void emailValidity_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ada@example.com" << true;
        QTest::newRow("dotted local part") << "ada.l+shop@example.com" << true;
        QTest::newRow("comma in local part") << "ada,l@example.com" << true;
        QTest::newRow("text after address") << "ada@example.com and more" << true;
        QTest::newRow("sub-domain after first dot") << "ada@mail.example.com" << true;
        QTest::newRow("leading blank") << " ada@example.com" << false;
        QTest::newRow("no at sign") << "ada.example.com" << false;
        QTest::newRow("no dot in domain") << "ada@example" << false;
        QTest::newRow("hyphen in first label") << "ada@my-site.com" << false;
        QTest::newRow("digits after dot") << "ada@example.123" << false;
        QTest::newRow("empty local part") << "@example.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void emailValidity()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(isEmailValid(text), valid);
    }

    void categoryIcons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<char16_t>("glyph");
        QTest::newRow("restaurant") << "restaurant" << "restaurant" << u'\ue56c';
        QTest::newRow("directions_car") << "directions_car" << "directions_car" << u'\ue531';
        QTest::newRow("capitalised") << "Restaurant" << "category" << u'\ue574';
        QTest::newRow("unknown") << "rocket" << "category" << u'\ue574';
        QTest::newRow("none") << QString() << "category" << u'\ue574';
    }

    void categoryIcons()
    {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(char16_t, glyph);
        QCOMPARE(IconMapper::getIcon(name), icon);
        QCOMPARE(IconMapper::glyph(name), QString(QChar(glyph)));
    }

    void breakpoints_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<bool>("desktop");
        QTest::newRow("599.9") << 599.9 << true << false;
        QTest::newRow("600") << 600.0 << false << false;
        QTest::newRow("1023") << 1023.0 << false << false;
        QTest::newRow("1024") << 1024.0 << false << true;
    }

    // The view switches where the mobile test does, so a tablet-wide space
    // already gets the desktop child.
    void breakpoints()
    {
        QFETCH(double, width);
        QFETCH(bool, mobile);
        QFETCH(bool, desktop);
        QCOMPARE(ResponsiveLayout::isMobile(width), mobile);
        QCOMPARE(ResponsiveLayout::isDesktop(width), desktop);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tradvale
            ResponsiveLayout {
                mobileComponent: Item { objectName: "mobile" }
                desktopComponent: Item { objectName: "desktop" }
            })",
                          QUrl());
        std::unique_ptr<QObject> layout(component.create());
        QVERIFY2(layout, qPrintable(component.errorString()));
        layout->setProperty("width", width);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the child it replaced
        QCOMPARE(layout->findChild<QObject *>(QStringLiteral("mobile")) != nullptr, mobile);
        QCOMPARE(layout->findChild<QObject *>(QStringLiteral("desktop")) != nullptr, !mobile);
    }

    // Notices of different kinds show one after the other, each for 3 s; a
    // notice of the kind showing or waiting takes its place instead of
    // queueing behind it.
    void noticesQueueByKind()
    {
        ToastHelper &bus = ToastHelper::instance();
        QSignalSpy posted(&bus, &ToastHelper::posted);

        ToastHelper::showError(QStringLiteral("Could not save"));
        ToastHelper::showSuccess(QStringLiteral("Saved"));
        ToastHelper::showSuccess(QStringLiteral("Saved again"));

        QCOMPARE(posted.count(), 3);
        QCOMPARE(bus.title(), QStringLiteral("Error"));
        QCOMPARE(bus.message(), QStringLiteral("Could not save"));
        QCOMPARE(bus.isAtTop(), false);
        QCOMPARE(bus.background(), AppColor::noticeError());
        QCOMPARE(bus.textColor(), AppColor::onNotice());
        QCOMPARE(bus.current()->options.margins, QMarginsF(16, 16, 16, 16));
        QCOMPARE(bus.waiting(), 1);

        advance(2000);
        // A fresh error replaces the stale one at once and gets its full time.
        ToastHelper::showError(QStringLiteral("Still failing"));
        QCOMPARE(bus.message(), QStringLiteral("Still failing"));
        advance(2999);
        QCOMPARE(bus.message(), QStringLiteral("Still failing"));

        advance(1);
        QCOMPARE(bus.title(), QStringLiteral("Success"));
        QCOMPARE(bus.message(), QStringLiteral("Saved again"));
        QCOMPARE(bus.background(), AppColor::noticeSuccess());
        QCOMPARE(bus.waiting(), 0);

        advance(3000);
        QVERIFY(!bus.isShowing());

        // An idle bus shows the next notice at once.
        ToastHelper::showSuccess(QStringLiteral("Again"));
        QCOMPARE(bus.message(), QStringLiteral("Again"));
    }

    // Five quick failures leave one bar for 3 s, not 15 s of queued bars,
    // and one wait on the clock, not one per notice (a counter posts one per
    // scan).
    void repeatedFailuresDoNotStack()
    {
        ToastHelper &bus = ToastHelper::instance();
        for (int i = 0; i < 5; ++i)
            ToastHelper::showError(QStringLiteral("Failure %1").arg(i));
        QCOMPARE(bus.message(), QStringLiteral("Failure 4"));
        QCOMPARE(bus.waiting(), 0);
        QCOMPARE(m_clock->sleepers(), 1);
        advance(3000);
        QVERIFY(!bus.isShowing());
        QCOMPARE(m_clock->sleepers(), 0);
    }

    void noticeDefaultsAndOwnOptions()
    {
        ToastHelper &bus = ToastHelper::instance();
        ToastHelper::show(QStringLiteral("Heads up"), QStringLiteral("Plain"));
        QVERIFY(bus.isAtTop());
        QCOMPARE(bus.background(), QColor::fromRgba(0x339E9E9E));
        QCOMPARE(bus.textColor(), QColor(Qt::black));
        QCOMPARE(bus.current()->options.margins, QMarginsF(10, 0, 10, 0));

        ToastHelper::Options options;
        options.placement = ToastHelper::Placement::Bottom;
        options.background = QColor::fromRgba(0xFF35A79C);
        options.textColor = Qt::white;
        options.duration = std::chrono::milliseconds(2000);
        advance(1000);
        // Both are plain notices: the newer one takes the place of the first.
        ToastHelper::show(QStringLiteral("Copied"), QStringLiteral("Link copied"), options);
        QCOMPARE(bus.title(), QStringLiteral("Copied"));
        QVERIFY(!bus.isAtTop());
        advance(1999);
        QVERIFY(bus.isShowing());
        advance(1);
        QVERIFY(!bus.isShowing());
    }

    // The shared views load cleanly, and the notice view shows what the bus holds.
    // Every interface icon name draws a glyph of the installed icon font: a
    // name the font lacks would leave an empty square on screen.
    void everyInterfaceIconIsInTheFont()
    {
        const QString path =
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
        if (!QFile::exists(path))
            QSKIP("The Material Icons font is not installed");
        // The font the views draw with, as the font system resolves the family
        // (the package also installs web-font copies of it).
        QFontDatabase::addApplicationFont(path);
        QFont family(IconMapper::fontFamily());
        family.setPixelSize(24);
        const QRawFont font = QRawFont::fromFont(family);
        QVERIFY(font.isValid());
        QStringList missing;
        for (const QString &name : IconMapper::symbolNames()) {
            const QString glyph = IconMapper::symbol(name);
            // A code point the font maps to an empty outline draws nothing either.
            const QList<quint32> indexes = glyph.isEmpty() ? QList<quint32>() : font.glyphIndexesForString(glyph);
            if (indexes.size() != 1 || indexes.first() == 0 || font.pathForGlyph(indexes.first()).isEmpty())
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        QCOMPARE(IconMapper::symbol(QStringLiteral("no_such_icon")), QString());
        QCOMPARE(IconMapper::symbol(QStringLiteral("restaurant")), IconMapper::glyph(QStringLiteral("restaurant")));
    }

    // Plain and bold text both come from the bundled Mulish files: the
    // extended-letter files of the same family and style must not stand in
    // for the whole family (plain text then fell back to another font).
    void bundledFontDrawsPlainAndBoldLetters()
    {
        MyApp::loadFonts();
        for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
            QFont font(Theme::fontFamily());
            font.setWeight(weight);
            font.setPixelSize(16);
            const QRawFont raw = QRawFont::fromFont(font);
            QCOMPARE(raw.familyName(), QStringLiteral("Mulish"));
            QVERIFY2(raw.supportsCharacter(u'a') && raw.supportsCharacter(u'Z'), qPrintable(QString::number(weight)));
        }
    }

    void viewsLoad()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tradvale
            Item {
                width: 400; height: 600
                GlassContainer { Item { implicitWidth: 100; implicitHeight: 50 } }
                Toast { objectName: "toast"; anchors.fill: parent }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *card = root->findChild<QObject *>(QStringLiteral("toastCard"));
        QVERIFY(card);
        QCOMPARE(card->property("visible").toBool(), false);

        ToastHelper::showError(QStringLiteral("Boom"));
        QVERIFY(card->property("visible").toBool());
        QCOMPARE(card->property("color").value<QColor>(), AppColor::noticeError());
        QCOMPARE(card->property("y").toDouble(),
                 600 - 16 - card->property("height").toDouble());
    }

    // A notice lies where the poster put it while it covers no control;
    // over one (the button just pressed, a form's footer) it keeps its strip
    // of the window and the page lays itself out above it. A button shows
    // "&" as written, never as a mnemonic.
    void noticeCoversNoControl()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Tradvale
            Window {
                width: 400; height: 600; visible: true
                Item {
                    anchors.fill: parent
                    anchors.topMargin: ToastHelper.reservedTop
                    anchors.bottomMargin: ToastHelper.reservedBottom
                    AppButton { objectName: "pay"; anchors.bottom: parent.bottom; width: 400; text: "Proceed & Pay" }
                    AppButton { objectName: "top"; y: 20; width: 400; text: "Top" }
                }
                Toast { objectName: "toast"; anchors.fill: parent; z: 10 }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *pay = root->findChild<QQuickItem *>(QStringLiteral("pay"));
        auto *top = root->findChild<QQuickItem *>(QStringLiteral("top"));
        auto *card = root->findChild<QQuickItem *>(QStringLiteral("toastCard"));
        QVERIFY(pay && top && card);

        QStringList shown;
        QList<QQuickItem *> items{pay};
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            items += item->childItems();
            if (item->inherits("QQuickText") && item->isVisible())
                shown << item->property("text").toString();
        }
        QCOMPARE(shown, QStringList{QStringLiteral("Proceed & Pay")});

        // Over the button: the page moves up beside the notice.
        pay->forceActiveFocus();
        ToastHelper::showError(QStringLiteral("Card declined"));
        QTRY_VERIFY(card->isVisible());
        QCOMPARE(card->y(), 600 - 16 - card->height());
        QTRY_VERIFY(ToastHelper::instance().reservedBottom() > 0);
        QTRY_VERIFY(pay->mapToScene(QPointF(0, pay->height())).y() <= card->y());
        QCOMPARE(ToastHelper::instance().reservedTop(), 0.0);

        // Gone: the page has the whole window again.
        ToastHelper::instance().clear();
        QTRY_COMPARE(ToastHelper::instance().reservedBottom(), 0.0);
        QTRY_COMPARE(pay->mapToScene(QPointF(0, pay->height())).y(), 600.0);

        // Over nothing: the notice lies over the page, which keeps its room.
        pay->setVisible(false);
        ToastHelper::showError(QStringLiteral("Card declined"));
        QTRY_VERIFY(card->isVisible());
        QTest::qWait(50);
        QCOMPARE(card->y(), 600 - 16 - card->height());
        QCOMPARE(ToastHelper::instance().reservedBottom(), 0.0);

        // The plain notice at the top over the top button: a strip there.
        ToastHelper::instance().clear();
        ToastHelper::show(QStringLiteral("Saved"), QStringLiteral("All good"));
        QTRY_VERIFY(ToastHelper::instance().reservedTop() > 0);
        QTRY_VERIFY(top->mapToScene(QPointF(0, 0)).y() >= card->y() + card->height());
        ToastHelper::instance().clear();
    }

    // Every kind of sheet and dialog stays clear of a notice's strip at
    // either edge, so the notice hides none of its buttons.
    void popupsKeepClearOfTheNoticeStrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atTop");
        for (const char *kind : {"AppSheet", "AppDialog", "SaleDetailsSheet"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 bottom").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 top").arg(QLatin1String(kind)))) << QString::fromLatin1(kind) << true;
        }
    }

    void popupsKeepClearOfTheNoticeStrip()
    {
        QFETCH(QString, kind);
        QFETCH(bool, atTop);
        ToastHelper &notices = ToastHelper::instance();
        const qreal strip = 90;
        if (atTop)
            notices.setReservedTop(strip);
        else
            notices.setReservedBottom(strip);
        const auto release = qScopeGuard([&notices] {
            notices.setReservedTop(0);
            notices.setReservedBottom(0);
        });
        QQmlEngine engine;
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Tradvale
            Window {
                width: 450; height: 500; visible: true
                KIND { objectName: "popup" }
            })");
        std::unique_ptr<QObject> root = showWindow(engine, QString(qml).replace(QStringLiteral("KIND"), kind));
        QVERIFY(root);
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        auto *popup = root->findChild<QObject *>(QStringLiteral("popup"));
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *frame = popup->property("contentItem").value<QQuickItem *>()->parentItem();
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        QVERIFY2(box.top() >= notices.reservedTop() - 0.5 && box.bottom() <= window->height() - notices.reservedBottom() + 0.5,
                 qPrintable(QStringLiteral("%1 lies from %2 to %3").arg(kind).arg(box.top()).arg(box.bottom())));
    }

    // In a long form in a dialog or a sheet, the field reached by Tab
    // scrolls into view, never left under the buttons or below the edge;
    // the sheet stays within the window and scrolls inside it.
    void tabScrollsTheFieldIntoView_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dialog") << "AppDialog";
        QTest::newRow("sheet") << "AppSheet";
    }

    void tabScrollsTheFieldIntoView()
    {
        QFETCH(QString, kind);
        QQmlEngine engine;
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Tradvale
            Window {
                width: 450; height: 500; visible: true
                KIND {
                    objectName: "popup"
                    shown: true
                    title: "Form"
                    firstFocus: first
                    AppTextField { id: first; label: "Field 0" }
                    Repeater {
                        model: 11
                        AppTextField { required property int index; label: "Field " + (index + 1) }
                    }
                }
            })");
        std::unique_ptr<QObject> root = showWindow(engine, QString(qml).replace(QStringLiteral("KIND"), kind));
        QVERIFY(root);
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        auto *popup = root->findChild<QObject *>(QStringLiteral("popup"));
        QTRY_VERIFY(popup->property("opened").toBool());
        auto *frame = popup->property("contentItem").value<QQuickItem *>()->parentItem();
        QVERIFY(frame->height() <= window->height());
        QQuickItem *flick = nullptr;
        QList<QQuickItem *> items{frame};
        while (!items.isEmpty() && !flick) {
            QQuickItem *item = items.takeFirst();
            items += item->childItems();
            if (item->inherits("QQuickFlickable"))
                flick = item;
        }
        QVERIFY(flick);
        QVERIFY(flick->property("contentHeight").toReal() > flick->height()); // the form is longer than its room

        // The mouse wheel over the content scrolls it as well.
        const QPointF middle = flick->mapToScene(QPointF(flick->width() / 2, flick->height() / 2));
        QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        QTRY_VERIFY(flick->property("contentY").toReal() > 0);
        flick->setProperty("contentY", 0);

        for (int field = 0; field < 12; ++field) {
            QQuickItem *focused = window->activeFocusItem();
            QVERIFY(focused && focused->inherits("QQuickTextInput"));
            QCOMPARE(focused->property("text").toString(), QString());
            const QRectF box = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
            const QRectF shown = flick->mapRectToScene(QRectF(0, 0, flick->width(), flick->height()));
            QVERIFY2(box.top() >= shown.top() - 0.5 && box.bottom() <= shown.bottom() + 0.5,
                     qPrintable(QStringLiteral("field %1 at %2..%3 outside %4..%5")
                                    .arg(field)
                                    .arg(box.top())
                                    .arg(box.bottom())
                                    .arg(shown.top())
                                    .arg(shown.bottom())));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(window, &release);
        }
    }

private:
    // Moves virtual time and lets the woken notice pump run (a coroutine
    // resumes through the event loop).
    void advance(qint64 ms)
    {
        m_clock->advance(ms);
        QCoreApplication::sendPostedEvents();
    }

    std::unique_ptr<FakeClock> m_clock;
};

TRADVALE_TEST_MAIN(UiHelpersTest)
#include "tst_uihelpers.moc"
