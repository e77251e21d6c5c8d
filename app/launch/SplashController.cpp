#include "launch/SplashController.h"

#include "business/BusinessRouteNames.h"
#include "core/Async.h"
#include "core/Clock.h"
#include "launch/ForceUpdateService.h"
#include "launch/LaunchRouteNames.h"
#include "launch/SoftUpdateDialog.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "platform/Platform.h"
#include "platform/WindowManager.h"
#include "ui/Navigator.h"
#include "ui/WorkingWindow.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto minimumSplashTime = 2500ms;
constexpr auto softUpdateDelay = 500ms;
constexpr int entranceMs = 1500;
constexpr qreal entranceShare = 0.6; // fade and growth end at 60 % of the entrance

// The fraction of the fade and growth interval reached at animation progress t.
qreal intervalProgress(qreal t)
{
    return std::clamp(t / entranceShare, 0.0, 1.0);
}

QCoro::Task<> showSoftUpdateLater()
{
    co_await Clock::instance().sleep(softUpdateDelay);
    // Only over a screen: nothing to show it over once the stack is gone.
    if (!Navigator::instance().stack().isEmpty())
        SoftUpdateDialog::show();
}

// Where the launch goes once no update is forced. Only a signed-in "merchant"
// opens the business home at launch; a sign-in routes other roles there too.
void openStartScreen()
{
    Navigator &navigator = Navigator::instance();
    if (!SessionManager::isOnboardingCompleted())
        navigator.replace(QString::fromLatin1(LaunchRoutes::onboarding));
    else if (SessionManager::isLoggedIn() && SessionManager::getUserRole() == QLatin1String("merchant"))
        navigator.replaceAll(QString::fromLatin1(BusinessRoutes::businessHome));
    else
        navigator.replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
}

} // namespace

SplashController::SplashController(QObject *parent)
    : Controller(parent), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(entranceMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, &SplashController::animationChanged);
}

void SplashController::init()
{
    m_animation->start();
    launch(decideAfterDelay(), QStringLiteral("Launch decision failed"));
}

void SplashController::close()
{
    m_animation->stop();
}

qreal SplashController::opacity() const
{
    // Ease in: the standard (0.42, 0) (1, 1) cubic.
    static const QEasingCurve easeIn = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        return curve;
    }();
    return easeIn.valueForProgress(intervalProgress(m_animation->currentValue().toReal()));
}

qreal SplashController::scale() const
{
    static const QEasingCurve easeOutBack(QEasingCurve::OutBack);
    return 0.8 + 0.2 * easeOutBack.valueForProgress(intervalProgress(m_animation->currentValue().toReal()));
}

QCoro::Task<> SplashController::decideAfterDelay()
{
    co_await guarded(Clock::instance().sleep(minimumSplashTime));
    const UpdateStatus status = co_await guarded(ForceUpdateService::instance().checkUpdateStatus());
    if (status == UpdateStatus::forceUpdate) {
        // The start window stays as it is: 450 x 800 and fixed.
        Navigator::instance().replaceAll(QString::fromLatin1(LaunchRoutes::updateRequired));
        co_return;
    }

    co_await guarded(WorkingWindow::apply(Platform::get<WindowManager>()));
    // From here on this controller goes away with the splash page: nothing
    // below may touch it.
    openStartScreen();
    if (status == UpdateStatus::softUpdate)
        runDetached(showSoftUpdateLater(), QStringLiteral("Soft update dialog failed"));
}
