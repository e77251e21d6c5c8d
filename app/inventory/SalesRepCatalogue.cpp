/*
 * Builds the referral code, links, captions and QR image address that a sales representative
 * passes on, then copies them or hands them to the platform's launcher. Listings, currency and
 * business context come from the InventoryController, while the formats of links and captions come
 * from CatalogueRules. Product links are made in productLinkOf, so copied links, captions and the
 * detail sheet carry the same referral code. The long caption is made once, in affiliateDetail,
 * for the sheet, copying and sharing alike.
 */
#include "inventory/SalesRepCatalogue.h"

#include "inventory/CatalogueRules.h"
#include "inventory/InventoryController.h"
#include "inventory/InventoryNotices.h"
#include "inventory/ListingCards.h"
#include "inventory/ListingFigures.h"
#include "inventory/ListingMedia.h"
#include "net/AppConfig.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "platform/UrlLauncher.h"
#include "ui/BusinessContext.h"

#include <QUrl>

namespace {

void copyWithNotice(const QString &text, const QString &title, const QString &message)
{
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(text);
    showInventoryNotice(ToastHelper::Kind::Plain, title, message);
}

} // namespace

// The catalogue is also the QObject parent, which deletes this object with itself, so the stored
// reference needs no null check.
SalesRepCatalogue::SalesRepCatalogue(InventoryController &catalogue)
    : QObject(&catalogue)
    , m_catalogue(catalogue)
{}

KeyedListModel *SalesRepCatalogue::affiliateListingsModel() { return m_catalogue.cards()->affiliateModel(); }

QString SalesRepCatalogue::referralCode() const
{
    const BusinessContext *context = m_catalogue.context();
    // Until the code is fixed, it is worked out on each call from the current affiliate code. The
    // test is whether a value was stored, not whether it is empty, so an empty fixed code stays
    // fixed too.
    return m_fixedReferralCode ? *m_fixedReferralCode
                               : CatalogueRules::referralCode(context ? context->affiliateCode() : QString());
}

void SalesRepCatalogue::fixReferralCode()
{
    const BusinessContext *context = m_catalogue.context();
    // Reads the context again instead of calling referralCode, which would return the code fixed
    // earlier. A second call can therefore pick up a changed affiliate code.
    m_fixedReferralCode = CatalogueRules::referralCode(context ? context->affiliateCode() : QString());
    Q_EMIT referralCodeChanged();
    // Comes after the new code is stored, so whatever asks for the code from here on gets the new
    // one.
    m_catalogue.cards()->forget();
}

QString SalesRepCatalogue::storefrontBase() const
{
    const BusinessContext *context = m_catalogue.context();
    // Without a business context the subdomain is passed as empty, and CatalogueRules decides what
    // the base becomes.
    return CatalogueRules::storefrontBase(context ? context->businessSubdomain() : QString(),
                                          AppConfig::storefrontDomain());
}

QString SalesRepCatalogue::productLinkOf(const QString &listingId) const
{
    return CatalogueRules::productLink(storefrontBase(), listingId, referralCode());
}

void SalesRepCatalogue::copyReferralCode()
{
    copyWithNotice(referralCode(), QStringLiteral("Copied"),
                   QStringLiteral("Affiliate code copied: ") + referralCode());
}

void SalesRepCatalogue::copyStoreLink()
{
    copyWithNotice(CatalogueRules::storeLink(storefrontBase(), referralCode()), QStringLiteral("Copied"),
                   QStringLiteral("Store referral link copied!"));
}

void SalesRepCatalogue::copyProductLink(const QString &listingId)
{
    copyWithNotice(productLinkOf(listingId), QStringLiteral("Copied"),
                   QStringLiteral("Referral link copied to clipboard!"));
}

void SalesRepCatalogue::copyShortCaption(const QString &listingId)
{
    const auto listing = m_catalogue.listingById(listingId);
    // An unknown id leaves the clipboard as it was and shows no notice.
    if (!listing)
        return;
    const ListingFigures figures = ListingFigures::of(*listing, m_catalogue.businessCurrency());
    copyWithNotice(CatalogueRules::shortCaption(listing->name, figures.price.grouped(), productLinkOf(listingId)),
                   QStringLiteral("Ad Copy Ready"), QStringLiteral("Promotional caption copied!"));
}

void SalesRepCatalogue::copyLongCaption(const QString &listingId)
{
    // Taken from the detail map, so the copied text is the one the sheet shows.
    copyWithNotice(affiliateDetail(listingId).value(QStringLiteral("long_caption")).toString(),
                   QStringLiteral("Copied"), QStringLiteral("Ad caption copied to clipboard!"));
}

void SalesRepCatalogue::copyLink(const QString &link)
{
    copyWithNotice(link, QStringLiteral("Copied"), QStringLiteral("Referral link copied!"));
}

QVariantMap SalesRepCatalogue::affiliateDetail(const QString &listingId) const
{
    const auto listing = m_catalogue.listingById(listingId);
    // An unknown listing gives an empty map, so callers read each key as an invalid variant.
    if (!listing)
        return {};
    const ListingFigures figures = ListingFigures::of(*listing, m_catalogue.businessCurrency());
    const QString price = figures.price.grouped();
    const QString link = productLinkOf(listingId);
    QVariantList media;
    for (const QString &entry : ListingMedia::listOf(listing->mediaUrls))
        media.append(ListingMedia::shownUrl(entry));
    QVariantList earnings;
    // Sample earnings for four sales sizes; 1 is labelled "1 Unit" and 5 is labelled "5 Units".
    for (int units : {1, 5, 10, 20})
        earnings.append(QVariantMap{
            {"label", units == 1 ? QStringLiteral("1 Unit") : QString::number(units) + QStringLiteral(" Units")},
            {"amount", figures.earnings(units).grouped()}});
    // The brand decides whether the line exists at all: without one it is empty even if a model is
    // known, while a brand without a model ends in "Model: N/A".
    const QString brand = listing->brand.value_or(QString());
    return {
        {"id", listing->id},
        {"name", listing->name},
        {"brand_line",
         brand.isEmpty() ? QString()
                         : QStringLiteral("Brand: ") + brand + QStringLiteral(" | Model: ")
                 + listing->model.value_or(QStringLiteral("N/A"))},
        {"price_text", price},
        {"commission_text", figures.commission.grouped()},
        {"earnings", earnings},
        {"media", media},
        {"link", link},
        {"long_caption",
         CatalogueRules::longCaption(listing->name, price, listing->description.value_or(QString()), link)},
    };
}

// The id is taken by value because the coroutine keeps its own copy across suspensions, when a
// caller's reference might be gone.
QCoro::Task<> SalesRepCatalogue::shareFlow(QString listingId)
{
    const QString caption = affiliateDetail(listingId).value(QStringLiteral("long_caption")).toString();
    const QUrl url(CatalogueRules::shareUrl(AppConfig::shareLinkUrl(), caption));
    auto *launcher = Platform::find<UrlLauncher>();
    // With no launcher, or one that cannot open the address, control falls through to copying the
    // caption, so the user can paste it by hand.
    if (launcher && co_await m_catalogue.guarded(launcher->canLaunch(url))) {
        co_await m_catalogue.guarded(launcher->launch(url));
        // Leaves here so that a launched share does not also replace the clipboard's content.
        co_return;
    }
    copyWithNotice(caption, QStringLiteral("Copied"), QStringLiteral("Ad caption copied for WhatsApp!"));
}

void SalesRepCatalogue::shareOnWhatsApp(const QString &listingId)
{
    m_catalogue.launch(shareFlow(listingId), QStringLiteral("Share"));
}

void SalesRepCatalogue::openFirstMedia(const QString &listingId)
{
    const auto listing = m_catalogue.listingById(listingId);
    const QStringList media = listing ? ListingMedia::listOf(listing->mediaUrls) : QStringList();
    // The first entry alone decides. No media, or a first entry that does not begin with "http"
    // (which also covers https), gets a notice instead of being opened.
    if (media.isEmpty() || !media.first().startsWith(QLatin1String("http"))) {
        showInventoryNotice(ToastHelper::Kind::Plain, QStringLiteral("Media Ready"),
                            QStringLiteral("Media is ready for promo use."));
        return;
    }
    // The lambda captures nothing and takes the catalogue and address as parameters. Parameters
    // are kept in the coroutine's frame, while captures would be lost with the temporary lambda at
    // the first suspension.
    m_catalogue.launch(
        [](InventoryController *catalogue, QUrl url) -> QCoro::Task<> {
            auto *launcher = Platform::find<UrlLauncher>();
            if (launcher && co_await catalogue->guarded(launcher->canLaunch(url)))
                co_await catalogue->guarded(launcher->launch(url));
        }(&m_catalogue, QUrl(media.first())),
        QStringLiteral("Open media"));
}

QString SalesRepCatalogue::qrImageUrl(const QString &link) const
{
    return CatalogueRules::qrImageUrl(AppConfig::qrServiceUrl(), link);
}
