#include "shell/AppRoutes.h"

#include "account/ForgotPasswordController.h"
#include "account/LoginController.h"
#include "launch/OnboardingController.h"
#include "ui/PlaceholderController.h"
#include "account/RegisterController.h"
#include "launch/SplashController.h"
#include "launch/UpdateRequiredController.h"
#include "account/ProfileController.h"
#include "account/SettingsController.h"

#include <QJsonDocument>

namespace AppRoutes {

namespace {

using T = Navigator::Transition;

QString text(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// What a placeholder page shows of its arguments for each route: the values
// its future screen will read.
QString describe(const QString &route, const QVariant &argument, const QUrlQuery &query)
{
    const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
    if (route == QLatin1String(businessStorefront))
        return QStringLiteral("Store: %1").arg(storefrontKey(argument));
    if (route == QLatin1String(chatList))
        return chatListIsBusiness(argument) ? QStringLiteral("Business conversations")
                                            : QStringLiteral("Your conversations");
    if (route == QLatin1String(marketplaceListingDetail)) {
        const QString id = text(map.value(QStringLiteral("listing_id")));
        if (id.isEmpty())
            return QStringLiteral("Listing ID is missing");
        const QString ref = listingReferral(argument, query);
        return ref.isEmpty() ? QStringLiteral("Listing %1").arg(id)
                             : QStringLiteral("Listing %1 (ref %2)").arg(id, ref);
    }
    if (route == QLatin1String(marketplaceCategory))
        return map.value(QStringLiteral("name"), QStringLiteral("Category")).toString();
    if (map.isEmpty())
        return {};
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

} // namespace

const QList<RouteInfo> &table()
{
    static const QList<RouteInfo> routes{
        {splash, T::Fade},
        {onboarding, T::Fade},
        {login, T::Fade},
        {registration, T::Fade},
        {forgotPassword, T::Fade},
        {marketplaceHome, T::Fade},
        {businessHome, T::Fade},
        {businessStorefront, T::Fade},
        {marketplaceCart, T::Fade},
        {voucherWallets, T::Fade},
        {marketplaceListingDetail, T::Slide},
        {marketplaceCategory, T::Slide},
        {marketplaceAllCategories, T::Slide},
        {customerOrderDetail, T::Slide},
        {customerSubOrderDetail, T::Slide},
        {businessSubOrderDetail, T::Slide},
        {chatList, T::Slide},
        {chatDetail, T::Slide},
        {disputeInitiation, T::Slide},
        {businessDisputeResponse, T::Slide},
        {profile, T::Slide},
        {settings, T::Slide},
        {favorites, T::Slide},
        {updateRequired, T::Fade},
    };
    return routes;
}

namespace {

// A screen whose controller C is built without arguments and reads its route
// arguments in init().
template<class C>
Navigator::PageFactory screen(const char *qml)
{
    return [qml = QStringLiteral("qrc:/Tradvale/") + QLatin1String(qml)](const QVariant &, const QUrlQuery &) {
        return makePage<C>(qml, Navigator::Transition::Fade, QString());
    };
}

// The routes whose screens are built; the others open a placeholder page.
QHash<QString, Navigator::PageFactory> screens()
{
    return {
        {QString::fromLatin1(login), screen<LoginController>("account/LoginActivity.qml")},
        {QString::fromLatin1(registration), screen<RegisterController>("account/RegisterActivity.qml")},
        {QString::fromLatin1(forgotPassword), screen<ForgotPasswordController>("account/ForgotPasswordActivity.qml")},
        {QString::fromLatin1(splash), screen<SplashController>("launch/SplashActivity.qml")},
        {QString::fromLatin1(onboarding), screen<OnboardingController>("launch/OnboardingActivity.qml")},
        {QString::fromLatin1(updateRequired), screen<UpdateRequiredController>("launch/UpdateRequiredActivity.qml")},
        {QString::fromLatin1(profile), screen<ProfileController>("account/ProfileActivity.qml")},
        {QString::fromLatin1(settings), screen<SettingsController>("account/SettingsActivity.qml")},
    };
}

} // namespace

QHash<QString, Navigator::PageFactory> factories()
{
    const QHash<QString, Navigator::PageFactory> built = screens();
    QHash<QString, Navigator::PageFactory> result;
    for (const RouteInfo &info : table()) {
        const QString route = info.name;
        const T transition = info.transition;
        if (const auto factory = built.constFind(route); factory != built.constEnd()) {
            result.insert(route, [factory = *factory, transition](const QVariant &argument, const QUrlQuery &query) {
                Navigator::Page page = factory(argument, query);
                page.transition = transition;
                return page;
            });
            continue;
        }
        result.insert(route, [route, transition](const QVariant &argument, const QUrlQuery &query) {
            // A placeholder is registered under its route so that two of them
            // are never mistaken for one controller.
            return makePage<PlaceholderController>(QStringLiteral("qrc:/Tradvale/ui/PlaceholderPage.qml"),
                                                   transition, route, route, describe(route, argument, query));
        });
    }
    return result;
}

QString storefrontKey(const QVariant &argument)
{
    if (!argument.isValid() || argument.isNull())
        return QStringLiteral("b-1");
    if (argument.typeId() != QMetaType::QVariantMap)
        return argument.toString();
    const QVariantMap map = argument.toMap();
    for (const char *key : {"slug", "subdomain", "business_id", "id"}) {
        const QVariant value = map.value(QLatin1String(key));
        if (value.isValid() && !value.isNull())
            return value.toString();
    }
    return QStringLiteral("b-1");
}

bool chatListIsBusiness(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant flag = argument.toMap().value(QStringLiteral("is_business"));
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

QString listingReferral(const QVariant &argument, const QUrlQuery &routeQuery)
{
    const QVariantMap map = argument.typeId() == QMetaType::QVariantMap ? argument.toMap() : QVariantMap{};
    const QString fromArguments = text(map.value(QStringLiteral("ref")));
    if (!fromArguments.isEmpty())
        return fromArguments;
    return routeQuery.queryItemValue(QStringLiteral("ref"), QUrl::FullyDecoded);
}

} // namespace AppRoutes
