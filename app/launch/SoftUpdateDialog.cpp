/*
 * Keeps the shown or hidden state of the update invitation and builds its popup in the main window
 * on demand. show() sees to the popup and then raises the flag; later() lowers it at once,
 * update() only after the attempt to open the store page has ended. All of this works on one
 * shared object, which C++ reaches through instance() and QML through create().
 */
#include "launch/SoftUpdateDialog.h"

#include "core/Observable.h"
#include "core/Async.h"
#include "launch/ForceUpdateService.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"
#include "platform/WindowManager.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

SoftUpdateDialog &SoftUpdateDialog::instance()
{
    // Made on first use and not deleted here, so update() can run its task detached without the
    // object going away under it.
    static SoftUpdateDialog *dialog = new SoftUpdateDialog;
    return *dialog;
}

SoftUpdateDialog *SoftUpdateDialog::create(QQmlEngine *, QJSEngine *)
{
    // Otherwise the QML engine would own the singleton and delete it at its own teardown, while
    // instance() would still hand it out.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void SoftUpdateDialog::show()
{
    SoftUpdateDialog &dialog = instance();
    dialog.ensurePopup();
    dialog.setShowing(true);
}

QString SoftUpdateDialog::message() const
{
    return ForceUpdateService::instance().getUpdateMessage();
}

void SoftUpdateDialog::later()
{
    setShowing(false);
}

void SoftUpdateDialog::update()
{
    runDetached(openStoreAndClose(), QStringLiteral("Opening the update page failed"));
}

void SoftUpdateDialog::setShowing(bool showing)
{
    assignAndNotify(this, m_showing, showing, &SoftUpdateDialog::showingChanged);
}

// The popup is made once per main window, the first time the dialog shows;
// without a window (tests, a window not built yet) only the state changes.
void SoftUpdateDialog::ensurePopup()
{
    auto *manager = Platform::find<WindowManager>();
    auto *window = manager ? qobject_cast<QQuickWindow *>(manager->window()) : nullptr;
    QQmlEngine *engine = window ? qmlEngine(window) : nullptr;
    // m_popup turns null by itself when its window deletes it, so a later window gets a popup of
    // its own.
    if (!engine || (m_popup && m_popup->parent() == window))
        return;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Tradvale/launch/SoftUpdateDialogPopup.qml")));
    QObject *popup = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())}});
    if (!popup) {
        qWarning().noquote() << "Could not show the update dialog:" << component.errorString();
        return;
    }
    // The window owns the popup from here on, and the check above compares this same parent to
    // tell whether the popup belongs to the current window.
    popup->setParent(window);
    m_popup = popup;
}

QCoro::Task<> SoftUpdateDialog::openStoreAndClose()
{
    // Opening errors are not shown: the dialog is only an invitation.
    try {
        const std::optional<QUrl> address = ForceUpdateService::webAddress(ForceUpdateService::instance().getStoreUrl());
        auto &launcher = Platform::get<UrlLauncher>();
        if (address && co_await launcher.canLaunch(*address))
            co_await launcher.launch(*address);
    } catch (const std::exception &e) {
        qDebug().noquote() << "Could not open the update page:" << e.what();
    }
    setShowing(false);
}
