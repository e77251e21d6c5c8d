/*
 * Looks on the clipboard for a referral link, saves the affiliate code and business it carries,
 * and may open the listing it names. The check hands the text to decode, which undoes
 * percent-encoding, base64, UTF-8 and JSON in that order and then holds each field to a fixed
 * shape. A failed step raises ReferralError, which ends in the check's one catch block. The stored
 * flag is set after the work has gone through, so a failed pass leaves it unset.
 */
#include "launch/DeferredAttributionService.h"

#include "core/Async.h"
#include "core/Clock.h"
#include "marketplace/MarketplaceRouteNames.h"
#include "net/AttributionStore.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "platform/PreferencesStore.h"
#include "ui/Navigator.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString checkedKey = QStringLiteral("deferred_attribution_checked");
constexpr auto listingDelay = 600ms;

class ReferralError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray decodeBase64Url(QByteArray data)
{
    // Links made with the standard alphabet, or stripped of their padding,
    // decode all the same.
    data.replace('+', '-').replace('/', '_');
    // Base64 comes in groups of four: 6 characters leave a remainder of 2, so 2 padding signs are
    // added to make 8.
    if (data.size() % 4 != 0)
        data.append(4 - data.size() % 4, '=');
    // Without the abort flag Qt skips characters outside the alphabet and decodes the rest, so
    // damaged data would pass as a result.
    auto result = QByteArray::fromBase64Encoding(
        data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        throw ReferralError("the referral data is not valid base64");
    return *result;
}

QString decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError has an answer only after
    // this line.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw ReferralError("the referral data is not valid UTF-8");
    return text;
}

// A key's text; absent and null give an empty text.
QString textField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    // A number such as 42 raises here instead of being read as an empty field.
    if (!value.isString())
        throw ReferralError(qPrintable(QStringLiteral("the referral field \"%1\" is not text").arg(key)));
    return value.toString();
}

// Ids end up in routes and requests, codes in requests: both come from
// whatever was on the clipboard, so only plain shapes are let through.
void requireShape(const QString &value, const QRegularExpression &shape, const char *what)
{
    // An empty value passes; which fields must be filled is decided by checkDeferredAttribution.
    if (!value.isEmpty() && !shape.match(value).hasMatch())
        throw ReferralError(std::string("the referral ") + what + " does not have the shape of one");
}

// Takes its strings by value: the coroutine outlives the caller's payload while it sleeps, so
// references would dangle.
QCoro::Task<> openListingLater(QString listingId, QString code)
{
    co_await Clock::instance().sleep(listingDelay);
    Navigator::instance().push(QString::fromLatin1(MarketplaceRoutes::marketplaceListingDetail),
                               QVariantMap{{QStringLiteral("listing_id"), listingId}, {QStringLiteral("ref"), code}});
}

} // namespace

std::optional<ReferralLinkPayload> ReferralLinkPayload::decode(const QString &link)
{
    static const QRegularExpression idShape(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    static const QRegularExpression codeShape(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));

    // The prefix is cut off by length without being compared, so the caller must have checked that
    // the link starts with it.
    const QString data = link.mid(QString::fromLatin1(prefix).size());
    const QByteArray bytes = decodeBase64Url(QUrl::fromPercentEncoding(data.toUtf8()).toLatin1());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(decodeUtf8(bytes).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ReferralError(qPrintable(QStringLiteral("the referral data is not JSON: ") + error.errorString()));
    // An array is valid JSON but no referral. Giving none instead of raising lets the caller clear
    // the clipboard and set the flag.
    if (!document.isObject())
        return std::nullopt;

    const QJsonObject object = document.object();
    ReferralLinkPayload payload;
    payload.ref = textField(object, QStringLiteral("ref"));
    payload.biz = textField(object, QStringLiteral("biz"));
    payload.listing = textField(object, QStringLiteral("listing"));
    // The code is stored trimmed, so blanks picked up with a copy do not count.
    requireShape(payload.ref.trimmed(), codeShape, "code");
    requireShape(payload.biz, idShape, "business id");
    requireShape(payload.listing, idShape, "listing id");
    return payload;
}

QCoro::Task<> DeferredAttributionService::checkDeferredAttribution()
{
    auto *preferences = Platform::find<PreferencesStore>();
    if (!preferences || preferences->value(checkedKey).toBool())
        co_return;
    try {
        auto &clipboard = Platform::get<Clipboard>();
        const QString text = clipboard.text();
        if (text.startsWith(QLatin1String(ReferralLinkPayload::prefix))) {
            const std::optional<ReferralLinkPayload> link = ReferralLinkPayload::decode(text);
            // Code and business are both needed to save an attribution; the listing is optional
            // and only adds the navigation below.
            if (link && !link->ref.trimmed().isEmpty() && !link->biz.isEmpty()) {
                AttributionStore::saveAffiliateAttribution(
                    link->biz, link->ref, link->listing.isEmpty() ? std::nullopt : std::optional(link->listing));
                qDebug().noquote() << "DeferredAttributionService: Successfully recovered referral attribution: "
                                          + link->ref + QStringLiteral(" for business: ") + link->biz;
                if (!link->listing.isEmpty())
                    runDetached(openListingLater(link->listing, link->ref),
                                QStringLiteral("Opening the referred listing failed"));
            }
            // The link has served: another launch must not find it again.
            clipboard.setText(QString());
        }
        // Also reached when the clipboard held no link, so one completed pass is enough. A raise
        // above skips this line.
        preferences->setValue(checkedKey, true);
        co_await preferences->flush();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("DeferredAttributionService error: ") + QString::fromUtf8(e.what());
    }
}
