#include "launch/UpdateRequiredController.h"

#include "core/Async.h"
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
    if (m_opening == opening)
        return;
    m_opening = opening;
    Q_EMIT openingChanged();
}

void UpdateRequiredController::updateApp()
{
    if (m_opening)
        return;
    runDetached(openDownloadPage(), QStringLiteral("Opening the download page failed"));
}

QCoro::Task<> UpdateRequiredController::openDownloadPage()
{
    auto alive = guard(this);
    setOpening(true);
    const QString address = ForceUpdateService::instance().getStoreUrl();
    try {
        const std::optional<QUrl> url = ForceUpdateService::webAddress(address);
        auto &launcher = Platform::get<UrlLauncher>();
        if (url && co_await launcher.canLaunch(*url))
            co_await launcher.launch(*url);
        else
            showFailure(QStringLiteral("Could not open download link: ") + address);
    } catch (const std::exception &e) {
        showFailure(QStringLiteral("Error launching update link: ") + QString::fromUtf8(e.what()));
    }
    if (alive)
        setOpening(false);
}
