/*
 * Resolves each setting from the first source with a usable value: its environment variable, then
 * the configuration file, then the default in the table. The first read loads the whole set into a
 * cache behind a mutex, so later changes to the environment or the file show only after reload().
 * The accessors read that cache and build endpoints and fallbacks on each call, so they follow a
 * reload too. Currency symbols stand apart: their code comes from a replaceable callback, not from
 * the settings.
 */
#include "net/AppConfig.h"

#include "platform/BackendPlatformClient.h"

#include <QDebug>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <array>
#include <optional>

namespace {

using Setting = AppConfig::Setting;
using Kind = AppConfig::Kind;

// Shared by the check in accepted() and the cut in backendOrigin(), which must agree on the
// ending.
constexpr QLatin1String apiSuffix("/api");

// Defaults bypass accepted(), so each must already be in its final form: no trailing slash on a
// BaseUrl, and /api at the end of the API URL. An empty default means "not set"; socketUrl() and
// tileUserAgent() then supply a value of their own.
constexpr auto settingTable = std::to_array<AppConfig::SettingInfo>({
    {Setting::ApiUrl, "api_url", "http://127.0.0.1:8000/api", Kind::BaseUrl,
     "Base URL of the backend's REST interface, ending in /api"},
    {Setting::SocketUrl, "socket_url", "", Kind::BaseUrl,
     "Live-chat socket.io address (default: the API URL without /api)"},
    {Setting::CrashReportDsn, "crash_dsn", "", Kind::Text,
     "Crash-reporting DSN (default: none, nothing is reported)"},
    {Setting::WebUrl, "web_url", "http://localhost:3000", Kind::BaseUrl,
     "Public web site holding /privacy-policy and /terms"},
    {Setting::StorefrontUrl, "storefront_url", "http://localhost:3000", Kind::BaseUrl,
     "Public web storefront (store, product and wholesale links)"},
    {Setting::TileUrl, "tile_url", "https://tile.openstreetmap.org/{z}/{x}/{y}.png", Kind::Url,
     "Map tile URL template with {z}, {x} and {y}"},
    {Setting::TileUserAgent, "tile_user_agent", "", Kind::Text,
     "User-Agent of tile requests (default: the bundle id)"},
    {Setting::AvatarServiceUrl, "avatar_url", "https://ui-avatars.com", Kind::BaseUrl,
     "Avatar-image service (asked with /api/?name=...)"},
    {Setting::QrServiceUrl, "qr_url", "https://api.qrserver.com", Kind::BaseUrl,
     "QR-image service (asked with /v1/create-qr-code/?size=...&data=...)"},
    {Setting::PlaceholderImageUrl, "placeholder_image_url", "https://picsum.photos", Kind::BaseUrl,
     "Placeholder-image service for default store logos and banners (/id/N/W/H)"},
    {Setting::ShareLinkUrl, "share_url", "https://wa.me", Kind::BaseUrl,
     "Messaging app's share link (/?text=...)"},
    {Setting::BundleId, "bundle_id", "com.tradvale.desktop", Kind::Text,
     "Application identifier given to the back-end platform and tile servers"},
    {Setting::PlatformApiKey, "platform_api_key", "", Kind::Text, "Back-end platform API key"},
    {Setting::PlatformAppId, "platform_app_id", "", Kind::Text, "Back-end platform app id"},
    {Setting::PlatformMessagingSenderId, "platform_messaging_sender_id", "", Kind::Text,
     "Back-end platform messaging sender id"},
    {Setting::PlatformProjectId, "platform_project_id", "", Kind::Text, "Back-end platform project id"},
    {Setting::PlatformStorageBucket, "platform_storage_bucket", "", Kind::Text,
     "Back-end platform storage bucket"},
});

// Values are kept in an array indexed by Setting, so the table must list
// every setting in the enum's order.
constexpr bool tableFollowsEnum()
{
    // Takes PlatformStorageBucket as the enum's last entry. A setting added after it must be named
    // here instead, or the size check no longer covers the whole enum.
    if (settingTable.size() != static_cast<size_t>(Setting::PlatformStorageBucket) + 1)
        return false;
    for (size_t i = 0; i < settingTable.size(); ++i) {
        if (static_cast<size_t>(settingTable[i].setting) != i)
            return false;
    }
    return true;
}
// Checked while compiling, so a row out of order stops the build instead of giving one setting
// another's value.
static_assert(tableFollowsEnum());

// QUrl lowercases the scheme, so "HTTP" passes as well. Its default parsing is tolerant, which
// lets the braces of a tile template through.
bool isHttpUrl(const QString &text)
{
    const QUrl url(text);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        && !url.host().isEmpty();
}

// A value from one source, or nothing when it is absent or unusable (the
// next source then decides).
std::optional<QString> accepted(const AppConfig::SettingInfo &info, QString text, const QString &source)
{
    text = text.trimmed();
    // A variable set to blanks therefore cannot clear a value: the file or the default still
    // applies.
    if (text.isEmpty())
        return std::nullopt;
    if (info.kind == Kind::Text)
        return text;
    // Paths are appended with a leading slash, so a base must not end in one. This has to precede
    // the suffix check: an ending of "/api//" becomes "/api" and is accepted. A plain Url such as
    // the tile template keeps its ending.
    if (info.kind == Kind::BaseUrl) {
        while (text.endsWith(u'/'))
            text.chop(1);
    }
    // Only the API URL needs the suffix, and the comparison is case-sensitive: "/API" is refused.
    const bool valid = isHttpUrl(text)
        && (info.setting != Setting::ApiUrl || text.endsWith(apiSuffix));
    if (!valid) {
        // The value itself stays out of the log: an address can carry credentials.
        qWarning().noquote() << QStringLiteral("Ignoring %1 from %2: not a usable http(s) address")
                                    .arg(QLatin1String(info.key), source);
        return std::nullopt;
    }
    return text;
}

QString readFileValue(const QSettings &file, const char *key)
{
    // An absent key reads as empty text, which accepted() treats as not set.
    const QVariant raw = file.value(QLatin1String(key));
    // QSettings splits an unquoted value at commas.
    return raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(u',') : raw.toString();
}

// Runs while value() or reload() holds the cache's mutex, so nothing in here may read a setting
// through value(): the mutex is not recursive and the thread would wait for itself.
std::array<QString, settingTable.size()> load()
{
    const QSettings file(AppConfig::configFilePath(), QSettings::IniFormat);
    std::array<QString, settingTable.size()> values;
    for (const auto &info : settingTable) {
        const QString env = AppConfig::environmentVariable(info);
        // A malformed variable is logged and then passed over, so the file's value still gets its
        // turn.
        auto chosen = accepted(info, qEnvironmentVariable(env.toLatin1().constData()), env);
        if (!chosen)
            chosen = accepted(info, readFileValue(file, info.key), QStringLiteral("tradvale.conf"));
        values[static_cast<size_t>(info.setting)] = chosen.value_or(QString::fromUtf8(info.defaultValue));
    }
    return values;
}

// The values stay unset until the first read or reload; the mutex guards them between threads.
struct Cache
{
    QMutex mutex;
    std::optional<std::array<QString, settingTable.size()>> values;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

QString apiPath(QLatin1String path)
{
    return AppConfig::apiUrl() + path;
}

} // namespace

// The view stays valid for the whole run, since the table has static storage.
std::span<const AppConfig::SettingInfo> AppConfig::settings()
{
    return settingTable;
}

// The key api_url gives TRADVALE_API_URL. Renaming a key in the table thus renames both its
// variable and its entry in the file.
QString AppConfig::environmentVariable(const SettingInfo &info)
{
    return QLatin1String("TRADVALE_") + QString::fromLatin1(info.key).toUpper();
}

QString AppConfig::configFilePath()
{
    // The generic folder keeps the path independent of the application name,
    // which differs between the app and each test program.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1String("/tradvale/tradvale.conf");
}

// Returns a copy made under the lock, so a reload on another thread cannot change it in the
// caller's hands.
QString AppConfig::value(Setting setting)
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    // The lock is held while loading, so threads arriving together load only once.
    if (!c.values)
        c.values = load();
    return (*c.values)[static_cast<size_t>(setting)];
}

// Swaps the whole set under the lock. Strings handed out earlier keep their old text.
void AppConfig::reload()
{
    Cache &c = cache();
    QMutexLocker lock(&c.mutex);
    c.values = load();
}

QString AppConfig::apiUrl()
{
    return value(Setting::ApiUrl);
}

// The default API URL ends in ":8000/api", so its origin ends in ":8000", without a slash.
QString AppConfig::backendOrigin()
{
    // Every accepted API URL ends in the suffix (the default included).
    return apiUrl().chopped(apiSuffix.size());
}

QString AppConfig::socketUrl()
{
    const QString configured = value(Setting::SocketUrl);
    return configured.isEmpty() ? backendOrigin() : configured;
}

QString AppConfig::crashReportDsn()
{
    return value(Setting::CrashReportDsn);
}

BackendPlatformOptions AppConfig::platformOptions()
{
    // Values are matched by position and all are strings, so a swapped pair would still compile.
    return BackendPlatformOptions{
        value(Setting::PlatformApiKey),    value(Setting::PlatformAppId),
        value(Setting::PlatformMessagingSenderId), value(Setting::PlatformProjectId),
        value(Setting::PlatformStorageBucket), bundleId(),
    };
}

QString AppConfig::marketplaceFeedEndpoint() { return apiPath(QLatin1String("/marketplace/feed")); }
// The trailing slash is part of this endpoint; code appending to it must not add another.
QString AppConfig::businessEndpoint() { return apiPath(QLatin1String("/business/")); }
QString AppConfig::versionCheckEndpoint() { return apiPath(QLatin1String("/health/app-version")); }
QString AppConfig::businessMembershipsEndpoint() { return apiPath(QLatin1String("/business/memberships")); }
QString AppConfig::passwordResetEndpoint() { return apiPath(QLatin1String("/auth/password-reset/request")); }
QString AppConfig::setup2faEndpoint() { return apiPath(QLatin1String("/auth/2fa/setup")); }
QString AppConfig::verify2faEndpoint() { return apiPath(QLatin1String("/auth/2fa/verify")); }
QString AppConfig::disable2faEndpoint() { return apiPath(QLatin1String("/auth/2fa/disable")); }
QString AppConfig::loginEndpoint() { return apiPath(QLatin1String("/auth/login")); }
QString AppConfig::registerEndpoint() { return apiPath(QLatin1String("/auth/register")); }
QString AppConfig::profileEndpoint() { return apiPath(QLatin1String("/auth/profile")); }
QString AppConfig::changePasswordEndpoint() { return apiPath(QLatin1String("/auth/change-password")); }
QString AppConfig::favoritesEndpoint() { return apiPath(QLatin1String("/marketplace/favorites")); }
QString AppConfig::logoutEndpoint() { return apiPath(QLatin1String("/auth/logout")); }
QString AppConfig::businessSwitchEndpoint() { return apiPath(QLatin1String("/business/switch")); }
QString AppConfig::avatarUploadEndpoint() { return apiPath(QLatin1String("/auth/profile/avatar")); }

QString AppConfig::webUrl() { return value(Setting::WebUrl); }
QString AppConfig::privacyPolicyUrl() { return webUrl() + QLatin1String("/privacy-policy"); }
QString AppConfig::termsUrl() { return webUrl() + QLatin1String("/terms"); }
QString AppConfig::storefrontUrl() { return value(Setting::StorefrontUrl); }
// The authority includes the port: the default gives "localhost:3000", where the host alone would
// be "localhost".
QString AppConfig::storefrontDomain() { return QUrl(storefrontUrl()).authority(); }
QString AppConfig::tileUrlTemplate() { return value(Setting::TileUrl); }
QString AppConfig::avatarServiceUrl() { return value(Setting::AvatarServiceUrl); }
QString AppConfig::qrServiceUrl() { return value(Setting::QrServiceUrl); }
QString AppConfig::placeholderImageUrl() { return value(Setting::PlaceholderImageUrl); }
QString AppConfig::shareLinkUrl() { return value(Setting::ShareLinkUrl); }
QString AppConfig::bundleId() { return value(Setting::BundleId); }

QString AppConfig::tileUserAgent()
{
    const QString configured = value(Setting::TileUserAgent);
    return configured.isEmpty() ? bundleId() : configured;
}

// Case is ignored when matching, so "usd" gives "$". An unknown code comes back as written plus a
// space: "kes" gives "kes ", ready for an amount to follow.
QString AppConfig::getCurrencySymbolFromCode(const QString &code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("NGN"))
        return QStringLiteral("₦");
    if (upper == QLatin1String("USD"))
        return QStringLiteral("$");
    if (upper == QLatin1String("EUR"))
        return QStringLiteral("€");
    if (upper == QLatin1String("GBP"))
        return QStringLiteral("£");
    return code + u' ';
}

namespace {

// Unlike the settings cache this has no mutex, so the source must be set before other threads ask
// for a symbol.
std::function<QString()> &currencySource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

// Setting an empty function brings back the NGN default.
void AppConfig::setCurrencySource(std::function<QString()> source)
{
    currencySource() = std::move(source);
}

// The source is asked on each call, so a changed currency shows at the next one. NGN stands in
// only when no source is set; a source returning empty text yields a single space.
QString AppConfig::currencySymbol()
{
    const auto &source = currencySource();
    return getCurrencySymbolFromCode(source ? source() : QStringLiteral("NGN"));
}
