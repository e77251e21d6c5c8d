#pragma once

#include <QString>

#include <functional>
#include <span>

struct BackendPlatformOptions;

// Where the backend and the outside services of this installation live, and
// the currency symbols shown next to amounts.
//
// Every setting has a built-in default that suits a backend on this machine.
// The INI file "tradvale.conf" in the "tradvale" folder of the generic XDG
// config folder (usually ~/.config/tradvale/tradvale.conf) overrides the
// defaults with "key = value" lines, and an environment variable
// TRADVALE_<KEY> overrides the file. An empty value counts as not given.
// Nothing secret is built in: the crash-report DSN and the back-end platform
// keys are empty unless the installation provides them.
//
// Values are read once, on first use; reload() reads them again.
class AppConfig
{
public:
    enum class Setting {
        ApiUrl,
        SocketUrl,
        CrashReportDsn,
        WebUrl,
        StorefrontUrl,
        TileUrl,
        TileUserAgent,
        AvatarServiceUrl,
        QrServiceUrl,
        PlaceholderImageUrl,
        ShareLinkUrl,
        BundleId,
        PlatformApiKey,
        PlatformAppId,
        PlatformMessagingSenderId,
        PlatformProjectId,
        PlatformStorageBucket,
    };

    enum class Kind {
        Text,    // taken as given
        BaseUrl, // an http(s) address; trailing "/" removed so callers append paths
        Url,     // an http(s) address or URL template, taken as given
    };

    struct SettingInfo
    {
        Setting setting;
        const char *key; // in tradvale.conf; the environment variable is TRADVALE_<KEY>
        const char *defaultValue;
        Kind kind;
        const char *description;
    };

    // The one list of settings (the README lists the same).
    static std::span<const SettingInfo> settings();
    static QString environmentVariable(const SettingInfo &info);
    static QString configFilePath();

    // The value in force: environment, else file, else default. A value that
    // is not a valid address for an address setting is ignored with a warning.
    static QString value(Setting setting);
    static void reload();

    // The backend.
    static QString apiUrl();        // ends in "/api"
    static QString backendOrigin(); // apiUrl() without "/api"
    static QString socketUrl();     // the backend origin unless set
    static QString crashReportDsn();
    static BackendPlatformOptions platformOptions();

    // REST endpoints that several screens share; others join apiUrl() and their own path.
    static QString marketplaceFeedEndpoint();
    static QString businessEndpoint(); // keeps its trailing "/"
    static QString versionCheckEndpoint();
    static QString businessMembershipsEndpoint();
    static QString passwordResetEndpoint();
    static QString setup2faEndpoint();
    static QString verify2faEndpoint();
    static QString disable2faEndpoint();
    static QString loginEndpoint();
    static QString registerEndpoint();
    static QString profileEndpoint();
    static QString changePasswordEndpoint();
    static QString favoritesEndpoint();
    static QString logoutEndpoint();
    static QString businessSwitchEndpoint();
    static QString avatarUploadEndpoint();

    // Outside addresses.
    static QString webUrl();
    static QString privacyPolicyUrl();
    static QString termsUrl();
    static QString storefrontUrl();
    static QString storefrontDomain(); // host (and port) of storefrontUrl()
    static QString tileUrlTemplate();  // with {z}, {x} and {y}
    static QString tileUserAgent();    // the bundle id unless set
    static QString avatarServiceUrl();
    static QString qrServiceUrl();
    static QString placeholderImageUrl();
    static QString shareLinkUrl();
    static QString bundleId();

    // "NGN", "USD", "EUR" and "GBP" in any case give their sign; any other code
    // gives itself, as written, and one blank.
    static QString getCurrencySymbolFromCode(const QString &code);
    // The sign of the current business's default currency, as the installed
    // currency source gives its code; "₦" until the business settings arrive
    // or when no source is installed.
    static QString currencySymbol();
    // Where currencySymbol() reads the business's default currency code. The
    // business settings install it (start-up does): this layer knows nothing
    // of businesses. An empty function removes it.
    static void setCurrencySource(std::function<QString()> source);
};
