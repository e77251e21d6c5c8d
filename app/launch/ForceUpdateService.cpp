/*
 * Decides whether the installed version must update, may update or can go on, by comparing it with
 * the versions in a document fetched from the backend. A check first goes through
 * _initializeAndFetch, which fills the configuration with defaults, lets fetchDocument overwrite
 * them, and makes callers that arrive meanwhile wait for the same fetch. A failure is logged and
 * leaves m_fetched false, which the check reads as no update. The title, message and address
 * getters read the same configuration and fall back to the defaults before a fetch.
 */
#include "launch/ForceUpdateService.h"

#include "net/AppConfig.h"
#include "net/Http.h"
#include "net/ReplyDecoder.h"
#include "launch/SemVer.h"
#include "platform/AppVersion.h"
#include "platform/Platform.h"

#include <QDebug>
#include <QJsonDocument>

#include <QCoroSignal>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto fetchTimeout = 4000ms;

const QString minRequiredVersion = QStringLiteral("min_required_version");
const QString latestVersion = QStringLiteral("latest_version");
const QString forceUpdateEnabled = QStringLiteral("force_update_enabled");
const QString softUpdateEnabled = QStringLiteral("soft_update_enabled");
const QString iosStoreUrl = QStringLiteral("ios_store_url");
const QString desktopDownloadUrl = QStringLiteral("desktop_download_url");
const QString updateTitle = QStringLiteral("update_title");
const QString updateMessage = QStringLiteral("update_message");

// The keys read from the document, with the values that stand when the
// document is missing or leaves a key out.
QHash<QString, QString> defaults()
{
    return {
        {minRequiredVersion, QStringLiteral("1.0.0")},
        {latestVersion, QStringLiteral("1.0.0")},
        {forceUpdateEnabled, QStringLiteral("false")},
        {softUpdateEnabled, QStringLiteral("false")},
        {QStringLiteral("android_store_url"),
         QStringLiteral("https://play.google.com/store/apps/details?id=") + AppConfig::bundleId()},
        {iosStoreUrl, QStringLiteral("https://apps.apple.com/app/tradvale")},
        {desktopDownloadUrl, AppConfig::webUrl() + QStringLiteral("/download")},
        {updateTitle, QStringLiteral("Update Required")},
        {updateMessage, QStringLiteral("A new version of Tradvale is available with critical improvements. "
                                       "Please update to continue.")},
    };
}

// The document's values are read as text whatever their JSON type.
QString asText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QVariantMap:
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        // Numbers are written with up to 17 significant digits, so 1 becomes "1", which isFlagOn
        // accepts as on.
        return QString::number(value.toDouble(), 'g', 17);
    }
}

// The version document: only a 200 whose body is a JSON object counts; any
// other reply raises, and the gate then stays open (no update).
const ReplyPolicy &policy()
{
    static const ReplyPolicy versionPolicy{
        .family = QStringLiteral("app version"),
        .decodedStatuses = {200},
        .unexpectedStatusText = QStringLiteral("unexpected status"),
        .undecodable = ReplyPolicy::Undecodable::Raise,
        .undecodableText = QStringLiteral("not a JSON object"),
        .nonObject = ReplyPolicy::NonObject::AsUndecodable,
        .addStatusCode = false,
        .logsUndecodable = false, // the check logs its own failure
    };
    return versionPolicy;
}

} // namespace

ForceUpdateService &ForceUpdateService::instance()
{
    // Allocated once and not deleted, so no destructor runs during the teardown of statics at
    // exit.
    static ForceUpdateService *service = new ForceUpdateService;
    return *service;
}

bool ForceUpdateService::isFlagOn(const QString &text)
{
    const QString flag = text.toLower();
    // There is no trimming: "TRUE" is on, while "yes" or a padded "1" is off.
    return flag == QLatin1String("true") || flag == QLatin1String("1");
}

std::optional<QUrl> ForceUpdateService::webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test matters besides the scheme: a web scheme followed by a path alone would name
    // no site. File and mail links fail on the scheme.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

void ForceUpdateService::reset()
{
    m_configuration.clear();
    // Left set, this flag would make the next check return early without a fetch.
    m_initialised = false;
    m_fetched = false;
}

QString ForceUpdateService::value(const QString &key) const
{
    // The defaults serve here when the configuration is still empty, that is before the first
    // check or after reset.
    return m_configuration.value(key, defaults().value(key));
}

QString ForceUpdateService::getUpdateTitle() const
{
    return value(updateTitle);
}

QString ForceUpdateService::getUpdateMessage() const
{
    return value(updateMessage);
}

QString ForceUpdateService::getStoreUrl() const
{
    const QString download = value(desktopDownloadUrl);
    // The default download address is not empty, so the store address is used when the document
    // itself gives an empty download address.
    return download.isEmpty() ? value(iosStoreUrl) : download;
}

QCoro::Task<> ForceUpdateService::_initializeAndFetch()
{
    if (m_initialised)
        co_return;
    // A second caller waits for the fetch under way instead of starting one.
    if (m_fetching) {
        co_await qCoro(this, &ForceUpdateService::fetchFinished);
        co_return;
    }
    // Set before the first suspension, so that a caller arriving during the fetch takes the
    // waiting branch above.
    m_fetching = true;
    // The defaults must be in place before the fetch, because fetchDocument goes through the keys
    // found here.
    m_configuration = defaults();
    try {
        co_await fetchDocument();
    } catch (const std::exception &e) {
        qDebug().noquote() << "App version check failed:" << e.what();
    }
    // Set after a failure too, so a failed fetch is not repeated until reset. Both flags are
    // settled before the signal wakes the waiting callers.
    m_initialised = true;
    m_fetching = false;
    Q_EMIT fetchFinished();
}

QCoro::Task<> ForceUpdateService::fetchDocument()
{
    // A plain request: the document is read before anyone signs in.
    HttpOptions options;
    options.idleTimeout = fetchTimeout;
    // The total limit bounds how long a launch can wait, even when the reply keeps trickling in.
    options.totalTimeout = fetchTimeout;
    const HttpReply reply = co_await Http::get(QUrl(AppConfig::versionCheckEndpoint()), options);
    const QVariantMap body = ReplyDecoder::map(policy(), reply);
    // Walking the known keys rather than the body ignores extra keys in the document. A key that
    // is absent or null keeps its default.
    for (auto it = m_configuration.begin(); it != m_configuration.end(); ++it) {
        const QVariant given = body.value(it.key());
        if (given.isValid() && !given.isNull())
            it.value() = asText(given);
    }
    // Comes last: a raise from the request or the decoding leaves it false.
    m_fetched = true;
}

QCoro::Task<UpdateStatus> ForceUpdateService::checkUpdateStatus()
{
    co_await _initializeAndFetch();
    if (!m_fetched)
        co_return UpdateStatus::noUpdate;

    const auto *appVersion = Platform::find<AppVersion>();
    const std::optional<SemVer> installed = appVersion ? SemVer::fromText(appVersion->version()) : std::nullopt;
    if (!installed)
        co_return UpdateStatus::noUpdate;

    // The forced test goes first because it outranks the invitation. With both flags on, a minimum
    // of 1.5.0 and a latest of 2.0.0, an installed 1.4.0 gives forceUpdate, 1.6.0 gives softUpdate
    // and 2.0.0 gives noUpdate. An unreadable minimum or latest version just switches off its own
    // test.
    const std::optional<SemVer> minimum = SemVer::fromText(value(minRequiredVersion));
    if (isFlagOn(value(forceUpdateEnabled)) && minimum && *installed < *minimum)
        co_return UpdateStatus::forceUpdate;
    const std::optional<SemVer> latest = SemVer::fromText(value(latestVersion));
    if (isFlagOn(value(softUpdateEnabled)) && latest && *installed < *latest)
        co_return UpdateStatus::softUpdate;
    co_return UpdateStatus::noUpdate;
}
