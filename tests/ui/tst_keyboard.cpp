// The keyboard conventions of the forms, in the real shell: the first field
// has the focus, Tab walks every control in reading order, Enter submits,
// Escape closes dialogs and sheets.
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Clock.h"
#include "marketplace/FullScreenImageViewerController.h"
#include "net/SessionManager.h"
#include "shell/MyApp.h"
#include "ui/Navigator.h"
#include "ui/Theme.h"
#include "ui/ToastHelper.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>

class TestKeyboard : public QObject
{
    Q_OBJECT

    FakePlatform *m_platform = nullptr;
    FakeBackend *m_backend = nullptr;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;

    void key(int code, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(m_window, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QCoreApplication::sendEvent(m_window, &release);
    }

    // The object name of the focused control (its nearest named item).
    QString focused() const
    {
        for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem()) {
            if (!item->objectName().isEmpty())
                return item->objectName();
        }
        return {};
    }

    // Pages hang in the item tree, not the object tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    // What a screen reader or a switch does: the accessibility "Press".
    static void accessiblePress(QQuickItem *item)
    {
        QVERIFY(item);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        QVERIFY(iface && iface->actionInterface());
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }

    // The names of the controls a screen reader reaches from the window: it
    // walks the accessible tree and leaves out what is not shown.
    static void shownControls(QAccessibleInterface *node, QStringList *names)
    {
        if (!node || node->state().invisible)
            return;
        if (node->role() == QAccessible::Button || node->role() == QAccessible::CheckBox)
            names->append(node->text(QAccessible::Name));
        for (int i = 0; i < node->childCount(); ++i)
            shownControls(node->child(i), names);
    }

    QStringList shownControls() const
    {
        QStringList names;
        shownControls(QAccessible::queryAccessibleInterface(m_window), &names);
        return names;
    }

    // Whether the keyboard focus is on the page at the top of the stack.
    bool focusOnCurrentPage() const
    {
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        auto *page = stack->property("currentItem").value<QQuickItem *>();
        for (QQuickItem *item = m_window->activeFocusItem(); item; item = item->parentItem())
            if (item == page)
                return true;
        return false;
    }

    // Whether a popup (a menu, a dialog) is on screen.
    bool popupShown() const
    {
        for (QQuickItem *layer : m_window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *item : layer->childItems())
                if (item->isVisible() && item->inherits("QQuickPopupItem"))
                    return true;
        }
        return false;
    }

    void open(const QString &route)
    {
        ToastHelper::instance().clear();
        Navigator::instance().replaceAll(route);
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(stack->property("currentItem").value<QQuickItem *>() && !stack->property("busy").toBool());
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
        m_engine = MyApp::build();
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        m_window->show();
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanupTestCase()
    {
        Navigator::instance().reset();
        delete m_engine;
        delete m_platform;
    }

    void tabWalksTheFormInReadingOrder_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("sign-in") << "/login"
                                 << QStringList{"emailField", "passwordField", "passwordFieldToggle",
                                                "forgotPasswordLink", "loginButton", "registerLink"};
        QTest::newRow("registration")
            << "/register"
            << QStringList{"firstNameField", "lastNameField", "emailField", "countryPicker", "phoneField",
                           "passwordField", "passwordFieldToggle", "privacyLink", "termsLink", "registerButton",
                           "loginLink"};
        QTest::newRow("recovery") << "/forgot-password" << QStringList{"emailField", "sendButton", "loginLink"};
        QTest::newRow("settings") << "/settings"
                                  << QStringList{"editProfileRow", "changePasswordRow", "pushRow", "emailRow",
                                                 "darkModeRow", "termsRow", "privacyRow", "deleteAccountButton"};
    }

    void tabWalksTheFormInReadingOrder()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, order);
        open(route);
        QTRY_COMPARE(focused(), order.first());
        QStringList walked{focused()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            key(Qt::Key_Tab);
            walked << focused();
            // The focused control is scrolled into view.
            QQuickItem *item = m_window->activeFocusItem();
            QTRY_VERIFY2(item->mapToScene(QPointF(0, item->height())).y() <= m_window->height()
                             && item->mapToScene(QPointF(0, 0)).y() >= 0,
                         qPrintable(walked.last()));
        }
        QCOMPARE(walked, order);
    }

    // The profile's edit mode: the first name takes the focus, Tab walks the
    // fields and the controls after them, Enter in a field saves.
    void profileEditMode()
    {
        open(QStringLiteral("/profile"));
        QObject *controller = Navigator::instance().currentController();
        QTRY_VERIFY(!controller->property("isLoading").toBool());
        QMetaObject::invokeMethod(controller, "toggleEditMode");
        QTRY_COMPARE(focused(), QStringLiteral("firstNameField"));
        const QStringList order{"firstNameField", "lastNameField", "dialCodePicker", "phoneField",
                                "twoFactorSwitch", "kycButton", "saveButton"};
        QStringList walked{focused()};
        for (qsizetype i = 1; i < order.size(); ++i) {
            key(Qt::Key_Tab);
            walked << focused();
        }
        QCOMPARE(walked, order);

        // Leaving and entering edit mode again puts the caret back in the first name.
        QMetaObject::invokeMethod(controller, "toggleEditMode");
        QMetaObject::invokeMethod(controller, "toggleEditMode");
        QTRY_COMPARE(focused(), QStringLiteral("firstNameField"));
        // The empty names are refused by the save itself.
        QSignalSpy posted(&ToastHelper::instance(), &ToastHelper::posted);
        key(Qt::Key_Return);
        QTRY_COMPARE(posted.count(), 1);
        QCOMPARE(posted.first().at(0).toString(), QStringLiteral("Validation Error"));
    }

    // Enter in a field submits: the empty form is refused with a notice.
    void enterSubmits_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("sign-in") << "/login";
        QTest::newRow("registration") << "/register";
        QTest::newRow("recovery") << "/forgot-password";
    }

    void enterSubmits()
    {
        QFETCH(QString, route);
        open(route);
        QSignalSpy posted(&ToastHelper::instance(), &ToastHelper::posted);
        QTRY_VERIFY(m_window->activeFocusItem());
        key(Qt::Key_Return);
        QTRY_COMPARE(posted.count(), 1);
    }

    void escapeClosesTheSheetAndTheDialog()
    {
        open(QStringLiteral("/settings"));
        QObject *controller = Navigator::instance().currentController();
        auto *sheet = m_window->findChild<QObject *>(QStringLiteral("passwordSheet"));
        QVERIFY(sheet);
        QMetaObject::invokeMethod(controller, "openPasswordSheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        QTRY_COMPARE(focused(), QStringLiteral("currentPasswordField"));
        // Enter in the sheet's field submits the sheet: empty fields are refused.
        QSignalSpy posted(&ToastHelper::instance(), &ToastHelper::posted);
        key(Qt::Key_Return);
        QTRY_COMPARE(posted.count(), 1);
        // The notice is drawn above the sheet, not hidden under it.
        QQuickItem *card = findItem(m_window->contentItem(), QStringLiteral("toastCard"));
        auto *sheetItem = sheet->property("contentItem").value<QQuickItem *>()->parentItem();
        QVERIFY(card && card->isVisible());
        QQuickItem *toast = card->parentItem();
        QCOMPARE(toast->parentItem(), sheetItem->parentItem()); // both in the popup overlay
        QVERIFY(toast->z() > sheetItem->z());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!controller->property("passwordSheetOpen").toBool());
        QTRY_VERIFY(!sheet->property("visible").toBool());

        auto *dialogState = controller->property("deleteDialog").value<QObject *>();
        QMetaObject::invokeMethod(dialogState, "show");
        auto *dialog = m_window->findChild<QObject *>(QStringLiteral("deleteDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_COMPARE(focused(), QStringLiteral("deletePasswordField"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialogState->property("open").toBool());
    }

    // The accessibility "Press" does what a click does, on the kit's
    // controls and on the plain buttons, tabs and menu items of the screens.
    void accessibilityPressClicks()
    {
        Navigator &nav = Navigator::instance();
        // A link of the kit leaves the page.
        open(QStringLiteral("/login"));
        accessiblePress(findItem(m_window->contentItem(), QStringLiteral("registerLink")));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/register"));

        // A switch row switches.
        open(QStringLiteral("/settings"));
        const bool dark = Theme::instance().isDark();
        accessiblePress(findItem(m_window->contentItem(), QStringLiteral("darkModeRow")));
        QTRY_COMPARE(Theme::instance().isDark(), !dark);
        accessiblePress(findItem(m_window->contentItem(), QStringLiteral("darkModeRow")));
        QTRY_COMPARE(Theme::instance().isDark(), dark);
    }

    // While the sign-in request runs, the form takes no press and no key:
    // a link pressed meanwhile does not leave the page, so the late reply
    // cannot pull the user away from wherever they went.
    void busyFormTakesNoInput()
    {
        open(QStringLiteral("/login"));
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "Wrong password"}}, 401);
        slow.delayMs = 400;
        m_backend->on("POST", "/auth/login", slow);
        QObject *controller = Navigator::instance().currentController();
        controller->setProperty("email", QStringLiteral("ada@example.com"));
        controller->setProperty("password", QStringLiteral("s3cret"));
        QMetaObject::invokeMethod(controller, "login");
        QTRY_VERIFY(controller->property("isLoading").toBool());

        auto *link = findItem(m_window->contentItem(), QStringLiteral("registerLink"));
        QVERIFY(link);
        const QPointF centre = link->mapToScene(QPointF(link->width() / 2, link->height() / 2));
        QMouseEvent press(QEvent::MouseButtonPress, centre, m_window->mapToGlobal(centre), Qt::LeftButton,
                          Qt::LeftButton, {});
        QCoreApplication::sendEvent(m_window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, m_window->mapToGlobal(centre), Qt::LeftButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(m_window, &release);
        key(Qt::Key_Tab);
        key(Qt::Key_Return);
        // Nor a press through the accessibility tree.
        accessiblePress(findItem(m_window->contentItem(), QStringLiteral("loginButton")));

        QTRY_VERIFY(!controller->property("isLoading").toBool());
        QCOMPARE(Navigator::instance().currentRoute(), QStringLiteral("/login"));
        QCOMPARE(m_backend->count("POST", "/auth/login"), 1);
    }

    // Escape that nothing on the window takes leaves the page the way its
    // back button does: a full-page form is left like Back, the image viewer
    // closes; a page with no way back stays, and so does a form that saves.
    void escapeLeavesAPageLikeBack()
    {
        Navigator &nav = Navigator::instance();
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        open(QStringLiteral("/settings"));
        nav.push(QStringLiteral("/profile"));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/profile"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        QTRY_VERIFY(!nav.currentController()->property("isLoading").toBool());
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/settings"));

        FullScreenImageViewerController::open({QStringLiteral("qrc:/assets/images/update/system_update.svg")}, 0);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("image-viewer"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/settings"));

        key(Qt::Key_Escape);
        QTest::qWait(50);
        QCOMPARE(nav.currentRoute(), QStringLiteral("/settings"));

        // While the recovery form sends, Escape leaves nothing; after, it does.
        open(QStringLiteral("/login"));
        nav.push(QStringLiteral("/forgot-password"));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/forgot-password"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        FakeReply slow = FakeReply::json(QJsonObject{{"status", "error"}, {"message", "No such user"}}, 404);
        slow.delayMs = 400;
        m_backend->on("POST", "/auth/password-reset/request", slow);
        QObject *controller = nav.currentController();
        controller->setProperty("email", QStringLiteral("ada@example.com"));
        QMetaObject::invokeMethod(controller, "requestPasswordReset");
        QTRY_VERIFY(controller->property("isLoading").toBool());
        key(Qt::Key_Escape);
        QTRY_VERIFY(!controller->property("isLoading").toBool());
        QCOMPARE(nav.currentRoute(), QStringLiteral("/forgot-password"));
        ToastHelper::instance().clear();
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/login"));
    }

    // A page pushed over another takes the keyboard: Tab then walks the page
    // on screen, never the one hidden under it.
    void aPushedPageTakesTheKeyboard()
    {
        Navigator &nav = Navigator::instance();
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        open(QStringLiteral("/settings"));
        key(Qt::Key_Tab);
        nav.push(QStringLiteral("/profile"));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/profile"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        QVERIFY(focusOnCurrentPage());
        key(Qt::Key_Tab);
        QVERIFY(focusOnCurrentPage());
    }

    // A page chosen in the account menu by the keyboard (Enter opens the
    // menu, the arrows reach the entry, Enter opens it) is what a screen
    // reader reads: its controls are in the accessible tree, shown, with the
    // roles they declare, and the home left under it is not shown.
    void aPageOpenedFromTheAccountMenuIsRead_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("control");
        QTest::newRow("settings") << "Settings"
                                  << "/settings"
                                  << "Change Password";
        QTest::newRow("profile") << "Profile"
                                 << "/profile"
                                 << "Change profile picture";
    }

    void aPageOpenedFromTheAccountMenuIsRead()
    {
        QFETCH(QString, entry);
        QFETCH(QString, route);
        QFETCH(QString, control);
        Navigator &nav = Navigator::instance();
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        open(QStringLiteral("/marketplace-home"));
        QQuickItem *avatar = findItem(m_window->contentItem(), QStringLiteral("accountMenuButton"));
        QVERIFY(avatar);
        QTRY_VERIFY(avatar->isVisible());
        QTRY_VERIFY(shownControls().contains(QStringLiteral("Account menu")));
        avatar->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        QTRY_VERIFY(popupShown());
        const auto focusedEntry = [this] {
            QQuickItem *item = m_window->activeFocusItem();
            return item && item->inherits("QQuickMenuItem") ? item->property("text").toString() : QString();
        };
        for (int i = 0; i < 12 && focusedEntry() != entry; ++i) {
            const QString before = focusedEntry();
            key(Qt::Key_Down);
            QTRY_VERIFY(focusedEntry() != before);
        }
        QCOMPARE(focusedEntry(), entry);
        key(Qt::Key_Return);
        QTRY_COMPARE(nav.currentRoute(), route);
        QTRY_VERIFY(!stack->property("busy").toBool() && !popupShown());
        // The page took the keyboard from the closing menu.
        QTRY_VERIFY(focusOnCurrentPage());
        key(Qt::Key_Tab);
        QVERIFY(focusOnCurrentPage());
        // A screen reader switched on now: Qt Quick gives the controls on
        // screen their own roles, as it does to every control made while
        // one is on.
        QAccessible::setActive(true);
        const auto inactive = qScopeGuard([] { QAccessible::setActive(false); });
        QTRY_VERIFY2(shownControls().contains(control), qPrintable(shownControls().join(QStringLiteral(", "))));
        QVERIFY(!shownControls().contains(QStringLiteral("Account menu")));
        key(Qt::Key_Escape);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/marketplace-home"));
    }

    // Alt+Left and the mouse's back button go back where the back arrow
    // would, and nowhere without one.
    void altLeftGoesBack()
    {
        Navigator &nav = Navigator::instance();
        open(QStringLiteral("/settings"));
        nav.push(QStringLiteral("/profile"));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/profile"));
        auto *stack = m_window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        key(Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/settings"));

        // The mouse's back button does the same.
        nav.push(QStringLiteral("/profile"));
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/profile"));
        QTRY_VERIFY(!stack->property("busy").toBool());
        const QPointF middle(m_window->width() / 2.0, m_window->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, middle, m_window->mapToGlobal(middle), Qt::BackButton,
                          Qt::BackButton, {});
        QCoreApplication::sendEvent(m_window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, m_window->mapToGlobal(middle), Qt::BackButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(m_window, &release);
        QTRY_COMPARE(nav.currentRoute(), QStringLiteral("/settings"));

        open(QStringLiteral("/update-required"));
        key(Qt::Key_Left, Qt::AltModifier);
        QTest::qWait(50);
        QCOMPARE(nav.currentRoute(), QStringLiteral("/update-required"));
    }
};

TRADVALE_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
