// Writes a PNG of one route's page, drawn offscreen in the real shell on the
// fake platform, signed in as a merchant:
//   tradvale_screenshot ROUTE OUT.png [WIDTHxHEIGHT] [light|dark] [POPUP]
// POPUP names a dialog or sheet of the page (its objectName) to open first.
// For pages inside pages, three optional variables:
//   TRADVALE_SCREENSHOT_REPLIES  a JSON file {"GET /path": reply, ...} the fake backend answers with
//   TRADVALE_SCREENSHOT_TAB      the business-home tab key to open
//   TRADVALE_SCREENSHOT_STEPS    "objectName.property=value" or "objectName.method(arg)" steps, ";"-separated
//   TRADVALE_SCREENSHOT_ARGS     a JSON object: the route's arguments
//   TRADVALE_SCREENSHOT_CART     a JSON file with a list of listings put in the buyer's cart first
//   TRADVALE_SCREENSHOT_OVER     a route opened over the page (a sheet over the screen that opens it)
#include "FakeBackend.h"
#include "FakePlatform.h"
#include "TestSupport.h"
#include "TestTokens.h"

#include "core/Clock.h"
#include "net/SessionManager.h"
#include "orders/MarketplaceCartController.h"
#include "core/Services.h"
#include "ui/ToastHelper.h"

#include "shell/MyApp.h"
#include "ui/Navigator.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    prepareTestEnvironment();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tradvale_screenshot ROUTE OUT.png [WIDTHxHEIGHT] [light|dark]\n");
        return 2;
    }
    const QString route = args.at(1);
    const QString out = args.at(2);
    const QStringList size = args.value(3, QStringLiteral("450x800")).split(u'x');
    const bool dark = args.value(4) == QLatin1String("dark");
    const QString popupName = args.value(5);

    FakePlatform platform;
    platform.systemAppearance.dark = dark;
    // The system's printers (TRADVALE_SCREENSHOT_PRINTERS, comma-separated;
    // a trailing "*" marks the default).
    for (QString name : qEnvironmentVariable("TRADVALE_SCREENSHOT_PRINTERS").split(u',', Qt::SkipEmptyParts)) {
        const bool isDefault = name.endsWith(u'*');
        if (isDefault)
            name.chop(1);
        platform.printing.available.append({name, QStringLiteral("ipp://localhost/printers/") + name, isDefault});
    }
    FakeBackend backend;
    backend.useAsAppBackend();
    if (const QString replies = qEnvironmentVariable("TRADVALE_SCREENSHOT_REPLIES"); !replies.isEmpty()) {
        QFile file(replies);
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = table.begin(); it != table.end(); ++it) {
                const QStringList route = it.key().split(u' ');
                backend.on(route.value(0), route.value(1), FakeReply::json(it.value()));
            }
        }
    }
    // A signed-in merchant (or the role in TRADVALE_SCREENSHOT_ROLE), so that
    // pages which need a session stay open.
    syncAwait(SessionManager::initSharedPrefrence());
    const qint64 now = Clock::instance().nowMs();
    const QString role = qEnvironmentVariable("TRADVALE_SCREENSHOT_ROLE", QStringLiteral("merchant"));
    SessionManager::startSession(
        makeJwtExpiringIn(now, 3600, {{"sub", "u1"}, {"role", role}, {"user_name", "Ada Obi"},
                                      {"user_email", "ada@example.com"}, {"business_name", "Ada Stores"}}),
        makeJwtExpiringIn(now, 86400));
    MyApp::loadFonts();
    QQmlApplicationEngine *engine = MyApp::build();
    auto *window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
    if (!window)
        return 1;
    window->resize(size.value(0).toInt(), size.value(1).toInt());
    window->show();
    if (const QString cartFile = qEnvironmentVariable("TRADVALE_SCREENSHOT_CART"); !cartFile.isEmpty()) {
        QFile file(cartFile);
        if (file.open(QIODevice::ReadOnly)) {
            if (!Services::find<ShoppingCart>())
                Services::put<ShoppingCart>(new MarketplaceCartController);
            for (const QVariant &listing : QJsonDocument::fromJson(file.readAll()).toVariant().toList())
                Services::find<ShoppingCart>()->addToCart(listing.toMap());
            ToastHelper::instance().clear();
        }
    }
    const QVariant routeArguments
        = QJsonDocument::fromJson(qEnvironmentVariable("TRADVALE_SCREENSHOT_ARGS").toUtf8()).object().toVariantMap();
    Navigator::instance().replaceAll(route, routeArguments.toMap().isEmpty() ? QVariant() : routeArguments);
    // A business-home tab to open first (TRADVALE_SCREENSHOT_TAB, e.g. "pos").
    if (const QString tab = qEnvironmentVariable("TRADVALE_SCREENSHOT_TAB"); !tab.isEmpty()) {
        if (QObject *home = Navigator::instance().currentController())
            QMetaObject::invokeMethod(home, "navigateToTabKey", Q_ARG(QString, tab));
    }
    if (const QString over = qEnvironmentVariable("TRADVALE_SCREENSHOT_OVER"); !over.isEmpty())
        QTimer::singleShot(300, window, [over] { Navigator::instance().push(over); });
    if (const QString steps = qEnvironmentVariable("TRADVALE_SCREENSHOT_STEPS"); !steps.isEmpty()) {
        QTimer::singleShot(500, window, [window, steps] {
            for (const QString &step : steps.split(u';', Qt::SkipEmptyParts)) {
                const qsizetype dot = step.indexOf(u'.');
                QObject *target = window->findChild<QObject *>(step.left(dot));
                if (!target) {
                    std::fprintf(stderr, "no object named %s\n", qPrintable(step.left(dot)));
                    continue;
                }
                const QString action = step.mid(dot + 1);
                if (const qsizetype eq = action.indexOf(u'='); eq > 0) {
                    target->setProperty(action.left(eq).toLatin1(), action.mid(eq + 1));
                } else if (const qsizetype open = action.indexOf(u'('); open > 0) {
                    const QString arg = action.mid(open + 1).chopped(1);
                    if (arg.isEmpty())
                        QMetaObject::invokeMethod(target, action.left(open).toLatin1());
                    else
                        QMetaObject::invokeMethod(target, action.left(open).toLatin1(), Q_ARG(QString, arg));
                }
            }
        });
    }

    if (!popupName.isEmpty()) {
        QTimer::singleShot(700, window, [window, popupName] {
            if (QObject *popup = window->findChild<QObject *>(popupName))
                QMetaObject::invokeMethod(popup, "open");
            else
                std::fprintf(stderr, "no popup named %s\n", qPrintable(popupName));
        });
    }

    // Let transitions and first loads settle, then grab.
    int exitCode = 1;
    QTimer::singleShot(popupName.isEmpty() ? 1200 : 1600, window, [&] {
        exitCode = window->grabWindow().save(out) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return exitCode;
}
