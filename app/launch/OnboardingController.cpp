/*
 * Runs the introduction slides and leaves them for the marketplace home. The page view owns the
 * scrolling: nextPage only asks for a page, and m_currentPage moves when the view reports back
 * through onPageChanged, which swipes use as well. Skipping and pressing the button on the last
 * slide both end in finishOnboarding, which starts the finish coroutine once.
 */
#include "launch/OnboardingController.h"

#include "core/Observable.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/SessionManager.h"
#include "platform/Platform.h"
#include "platform/WindowManager.h"
#include "ui/AppColor.h"
#include "ui/Navigator.h"
#include "ui/WorkingWindow.h"

#include <QUrl>

namespace {

QString picture(int slide)
{
    return QStringLiteral("qrc:/assets/images/onboarding/slide%1.svg").arg(slide);
}

} // namespace

OnboardingController::OnboardingController(QObject *parent) : Controller(parent), m_slides(standardSlides()) {}

QList<OnboardingSlide> OnboardingController::standardSlides()
{
    const QColor mint = AppColor::onboardingBackdrop(0);
    const QColor haze = AppColor::onboardingBackdrop(1);
    // The first three slides fill the single picture, the last one the list of three; the two
    // backdrops alternate.
    return {
        {QStringLiteral("Marketplace"),
         QStringLiteral("Discover freelancers, premium goods, and local services. Find everything you need seamlessly."),
         picture(1), {}, mint},
        {QStringLiteral("Launch Your E-commerce"),
         QStringLiteral("Create a beautiful digital storefront instantly and advertise your inventory to a massive "
                        "audience for free."),
         picture(2), {}, haze},
        {QStringLiteral("Secure & Verified"),
         QStringLiteral("Experience absolute peace of mind. We ensure top-tier security so you always get the best "
                        "without the risk."),
         picture(3), {}, mint},
        {QStringLiteral("Inventory & POS"),
         QStringLiteral("Manage your entire business offline. Track stock, scan barcodes, and sync automatically when "
                        "you reconnect."),
         {}, {picture(1), picture(2), picture(3)}, haze},
    };
}

QVariantList OnboardingController::slideList() const
{
    QVariantList list;
    for (const OnboardingSlide &slide : m_slides) {
        // QML gets a list of pictures either way: one entry for the first slide, three for the
        // last.
        list << QVariantMap{
            {QStringLiteral("title"), slide.title},
            {QStringLiteral("description"), slide.description},
            {QStringLiteral("pictures"), slide.pictures()},
            {QStringLiteral("backgroundColor"), slide.backgroundColor},
        };
    }
    return list;
}

void OnboardingController::nextPage()
{
    // With four slides, page 2 requests page 3, and page 3 finishes because 3 + 1 equals the
    // count.
    if (isOnLastPage())
        finishOnboarding();
    else
        Q_EMIT pageRequested(m_currentPage + 1);
}

void OnboardingController::onPageChanged(int page)
{
    // Keeps m_currentPage a valid index, on which progress and backgroundColor rely, and sends no
    // signal for a page that is already current.
    if (page < 0 || page >= pageCount() || page == m_currentPage)
        return;
    m_currentPage = page;
    Q_EMIT currentPageChanged();
}

void OnboardingController::finishOnboarding()
{
    // A second press while the window is being set up would navigate twice.
    if (m_finishing)
        return;
    m_finishing = true;
    launch(finish(), QStringLiteral("Finishing onboarding failed"));
}

QCoro::Task<> OnboardingController::finish()
{
    // Stored before the window work, so a failure there does not bring the introduction back at a
    // later launch.
    SessionManager::setOnboardingCompleted();
    try {
        // The user may have resized or moved the window meanwhile.
        co_await guarded(WorkingWindow::apply(Platform::get<WindowManager>()));
    } catch (const std::exception &) {
        // The flag stays stored; the user stays on the last slide and may try again.
        m_finishing = false;
        // Raised again so that the failure reaches launch with its message. After a success
        // m_finishing stays true and late presses are ignored.
        throw;
    }
    Navigator::instance().replaceAll(QString::fromLatin1(MarketplaceRoutes::marketplaceHome));
}
