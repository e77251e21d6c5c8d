/*
 * Gives the forced-update page its texts and opens the download page on request. updateApp()
 * launches the openDownloadPage() coroutine, which marks the controller as opening while it runs;
 * a failure ends in an error notice, after which the user may try again.
 */
#include "launch/UpdateRequiredController.h"

#include "core/Observable.h"
#include "launch/ForceUpdateService.h"
#include "ui/ToastHelper.h"
#include "platform/AppVersion.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"

namespace {

void showFailure(const QString &message)
{
    ToastHelper::showNotice(ToastHelper::Kind::Error, QStringLiteral("Error"), message);
}

} // namespace

QString UpdateRequiredController::title() const
{
    return ForceUpdateService::instance().getUpdateTitle();
}

QString UpdateRequiredController::message() const
{
    return ForceUpdateService::instance().getUpdateMessage();
}

QString UpdateRequiredController::installedVersion() const
{
    const auto *appVersion = Platform::find<AppVersion>();
    return appVersion ? appVersion->version() : QString();
}

void UpdateRequiredController::setOpening(bool opening)
{
    assignAndNotify(this, m_opening, opening, &UpdateRequiredController::openingChanged);
}

void UpdateRequiredController::updateApp()
{
    if (m_opening)
        return;
    launch(openDownloadPage(), QStringLiteral("Opening the download page failed"));
}

QCoro::Task<> UpdateRequiredController::openDownloadPage()
{
    // Held until the coroutine ends, on the failing paths too, so the check in updateApp() covers
    // both awaits below.
    auto busy = holdBusy(&UpdateRequiredController::setOpening);
    // Kept as text, so that the notice can name the address even when webAddress() makes no URL of
    // it.
    const QString address = ForceUpdateService::instance().getStoreUrl();
    try {
        const std::optional<QUrl> url = ForceUpdateService::webAddress(address);
        auto &launcher = Platform::get<UrlLauncher>();
        // A missing URL ends the test before the await, so it is not dereferenced; it shares its
        // notice with an address the launcher turns down.
        if (url && co_await guarded(launcher.canLaunch(*url)))
            co_await guarded(launcher.launch(*url));
        else
            showFailure(QStringLiteral("Could not open download link: ") + address);
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Error launching update link: ") + QString::fromUtf8(e.what()));
    }
}
