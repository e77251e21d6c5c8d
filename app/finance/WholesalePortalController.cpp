#include "finance/WholesalePortalController.h"

#include "api/BusinessApi.h"
#include "core/Money.h"
#include "core/Services.h"
#include "net/Http.h"
#include "net/SessionManager.h"
#include "platform/Clipboard.h"
#include "platform/Platform.h"
#include "platform/Printing.h"
#include "storage/AppDatabase.h"
#include "storage/OfferedListings.h"
#include "ui/ToastHelper.h"

#include <QDir>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>

#include <QCoroFuture>
#include <QCoroTimer>

#include <coroutine>
#include <functional>
#include <memory>

namespace {

// The notice table's colours, at the top of the window unless told.
void notice(ToastHelper::Kind kind, const QString &title, const QString &message, int ms = 3000,
            ToastHelper::Placement placement = ToastHelper::Placement::Top)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.duration = std::chrono::milliseconds(ms);
    if (placement == ToastHelper::Placement::Top) {
        options.placement = placement;
        options.margins = ToastHelper::Options{}.margins;
    }
    ToastHelper::show(title, message, options);
}

void errorNotice(const QString &message) { notice(ToastHelper::Kind::Error, QStringLiteral("Error"), message); }

QString textOf(const QVariantMap &record, const char *key)
{
    const QVariant value = record.value(QString::fromLatin1(key));
    return value.isNull() ? QString() : value.toString();
}

} // namespace

WholesalePortalController::WholesalePortalController(QObject *parent) : Controller(parent) {}

void WholesalePortalController::init()
{
    launch(loadPortalData(), QStringLiteral("Wholesale portal load"));
}

void WholesalePortalController::setFlag(bool &flag, bool on)
{
    if (flag == on)
        return;
    flag = on;
    Q_EMIT flagsChanged();
}

QString WholesalePortalController::link() const
{
    if (!m_record || m_linkRevoked)
        return {};
    return WholesalePdfService::wholesaleLink(textOf(*m_record, "subdomain"), textOf(*m_record, "wholesale_token"));
}

QString WholesalePortalController::minimumLabel() const
{
    const QString currency = m_record ? textOf(*m_record, "default_currency") : QString();
    return QStringLiteral("Minimum Order Amount (%1)").arg(currency.isEmpty() ? QStringLiteral("NGN") : currency);
}

QVariantList WholesalePortalController::categoryChoices() const
{
    QVariantList choices{QVariantMap{{QStringLiteral("id"), QString()},
                                     {QStringLiteral("name"), QStringLiteral("All Categories (Entire Catalog)")}}};
    choices.append(m_categories);
    return choices;
}

QVariantList WholesalePortalController::subcategoryChoices() const
{
    QVariantList choices;
    if (m_categoryId.isEmpty())
        return choices;
    for (const QVariant &entry : m_subcategories)
        if (entry.toMap().value(QStringLiteral("category_id")).toString() == m_categoryId)
            choices.append(entry);
    // Only a category with subcategories offers the second choice.
    if (!choices.isEmpty())
        choices.prepend(QVariantMap{{QStringLiteral("id"), QString()},
                                    {QStringLiteral("name"), QStringLiteral("All Subcategories in Category")}});
    return choices;
}

void WholesalePortalController::chooseCategory(const QString &id)
{
    m_categoryId = id;
    m_subcategoryId.clear();
    Q_EMIT scopeChanged();
}

void WholesalePortalController::chooseSubcategory(const QString &id)
{
    if (m_subcategoryId == id)
        return;
    m_subcategoryId = id;
    Q_EMIT scopeChanged();
}

QCoro::Task<> WholesalePortalController::loadPortalData()
{
    const BusyScope busy(busySetter(&WholesalePortalController::setLoadingFlag));
    const ApiResult<QVariantMap> portal = co_await guarded(BusinessApi::wholesalePortal());
    if (portal.failed()) {
        errorNotice(QStringLiteral("Failed to connect to server"));
        co_return;
    }
    if (portal.ok()) {
        const QVariantMap record = portal.value();
        m_record = record;
        m_linkRevoked = false;
        m_enabled = record.value(QStringLiteral("wholesale_enabled"), true).toBool();
        m_termsText = textOf(record, "wholesale_terms");
        const qint64 minimum =
            Money::fromMinorValue(record.value(QStringLiteral("wholesale_min_order_amount"))).minor();
        // A zero minimum leaves the field empty, so its hint shows.
        m_minimumText = minimum > 0 ? Money(minimum).decimal() : QString();
        Q_EMIT recordChanged();
        Q_EMIT fieldsChanged();
    } else {
        errorNotice(portal.messageOr(QStringLiteral("Failed to load wholesale settings")));
    }
    co_await guarded(loadScope());
}

void WholesalePortalController::setLoadingFlag(bool on)
{
    setFlag(m_loading, on);
}

QCoro::Task<> WholesalePortalController::loadScope()
{
    const QString business = SessionManager::getBusinessId();
    auto *db = Services::find<AppDatabase>();
    if (business.isEmpty() || !db)
        co_return;
    try {
        const auto &c = db->categories();
        const auto &s = db->subcategories();
        const QList<LocalCategory> categories = co_await guarded(
                db->get(c.select().where(c.businessId == business && c.deletedAt.isNull()).orderBy({c.name.asc()})));
        const QList<LocalSubcategory> subcategories = co_await guarded(
                db->get(s.select().where(s.businessId == business && s.deletedAt.isNull()).orderBy({s.name.asc()})));
        m_categories.clear();
        for (const LocalCategory &row : categories)
            m_categories.append(QVariantMap{{QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.name}});
        m_subcategories.clear();
        for (const LocalSubcategory &row : subcategories)
            m_subcategories.append(QVariantMap{{QStringLiteral("id"), row.id},
                                               {QStringLiteral("name"), row.name},
                                               {QStringLiteral("category_id"), row.categoryId}});
        Q_EMIT scopeChanged();
    } catch (const std::exception &) {
        // The lists stay as they were.
    }
}

void WholesalePortalController::saveSettings()
{
    if (m_saving)
        return;
    runOnce(QStringLiteral("saveWholesale"), [&] { return save(); });
}

QCoro::Task<> WholesalePortalController::save()
{
    // An empty field means no minimum; anything else must be a plain amount
    // of zero or more, never silently saved as 0.
    const QString typed = m_minimumText.trimmed();
    qint64 minimum = 0;
    if (!typed.isEmpty()) {
        const auto parsed = Money::parse(typed);
        if (!parsed || parsed->isNegative()) {
            errorNotice(QStringLiteral("Enter a valid minimum order amount"));
            co_return;
        }
        minimum = parsed->minor();
    }
    const BusyScope busy(busySetter(&WholesalePortalController::setSavingFlag));
    const ApiResult<bool> saved =
        co_await guarded(BusinessApi::saveWholesale(m_enabled, m_termsText.trimmed(), minimum));
    if (saved.ok())
        notice(ToastHelper::Kind::Success, QStringLiteral("Success"), QStringLiteral("Wholesale settings updated"));
    else if (saved.refused())
        errorNotice(saved.messageOr(QStringLiteral("Failed to update settings")));
    else
        errorNotice(QStringLiteral("Failed to save settings"));
}

void WholesalePortalController::setSavingFlag(bool on)
{
    setFlag(m_saving, on);
}

void WholesalePortalController::askRegenerate()
{
    if (m_regenerating)
        return;
    m_confirmOpen = true;
    Q_EMIT confirmOpenChanged();
}

void WholesalePortalController::cancelRegenerate()
{
    m_confirmOpen = false;
    Q_EMIT confirmOpenChanged();
}

void WholesalePortalController::confirmRegenerate()
{
    if (!m_confirmOpen)
        return;
    m_confirmOpen = false;
    Q_EMIT confirmOpenChanged();
    runOnce(QStringLiteral("regenerateLink"), [&] { return regenerate(); });
}

QCoro::Task<> WholesalePortalController::regenerate()
{
    const BusyScope busy(busySetter(&WholesalePortalController::setRegeneratingFlag));
    const ApiResult<bool> regenerated = co_await guarded(BusinessApi::regenerateWholesale());
    if (regenerated.refused()) {
        errorNotice(regenerated.messageOr(QStringLiteral("Failed to regenerate link")));
        co_return;
    }
    if (regenerated.failed()) {
        errorNotice(QStringLiteral("Failed to regenerate wholesale link"));
        co_return;
    }
    notice(ToastHelper::Kind::Success, QStringLiteral("Success"), QStringLiteral("New wholesale link generated!"));
    // The old key no longer opens the portal: nothing may hand it out
    // until the new record has loaded.
    m_linkRevoked = true;
    Q_EMIT recordChanged();
    launch(loadPortalData(), QStringLiteral("Wholesale portal reload"));
}

void WholesalePortalController::setRegeneratingFlag(bool on)
{
    setFlag(m_regenerating, on);
}

void WholesalePortalController::copyLink()
{
    const QString value = link();
    if (value.isEmpty())
        return;
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(value);
    notice(ToastHelper::Kind::Success, QStringLiteral("Copied"), QStringLiteral("Wholesale link copied to clipboard!"),
           2000, ToastHelper::Placement::Bottom);
}

void WholesalePortalController::generatePdf()
{
    if (m_generating || !m_record || m_linkRevoked)
        return;
    launch(buildAndDeliver(), QStringLiteral("Wholesale price list"));
}

QVariantList WholesalePortalController::printerChoices() const
{
    QVariantList choices;
    for (const PrinterInfo &printer : m_printers)
        choices.append(QVariantMap{{QStringLiteral("name"), printer.name},
                                   {QStringLiteral("url"), printer.url},
                                   {QStringLiteral("is_default"), printer.isDefault}});
    return choices;
}

void WholesalePortalController::choosePrinter(int index)
{
    if (index < 0 || index >= m_printers.size() || index == m_printerIndex)
        return;
    m_printerIndex = index;
    Q_EMIT printPickerChanged();
}

void WholesalePortalController::askPrint()
{
    if (m_generating || !m_record || m_linkRevoked || m_printPickerOpen)
        return;
    auto *printing = Platform::find<Printing>();
    // Listed afresh each time: printers come and go.
    m_printers = printing ? printing->printers() : QList<PrinterInfo>();
    if (m_printers.isEmpty()) {
        notice(ToastHelper::Kind::Warning, QStringLiteral("No Printer"),
               QStringLiteral("No printer is available to print the price list."));
        return;
    }
    m_printerIndex = 0;
    for (int i = 0; i < m_printers.size(); ++i)
        if (m_printers.at(i).isDefault)
            m_printerIndex = i;
    m_printPickerOpen = true;
    Q_EMIT printPickerChanged();
}

void WholesalePortalController::confirmPrint()
{
    if (!m_printPickerOpen || m_printerIndex < 0 || m_printerIndex >= m_printers.size())
        return;
    const PrinterInfo chosen = m_printers.at(m_printerIndex);
    m_printPickerOpen = false;
    Q_EMIT printPickerChanged();
    if (m_generating || !m_record || m_linkRevoked)
        return;
    launch(buildAndDeliver(chosen), QStringLiteral("Wholesale price list printing"));
}

void WholesalePortalController::cancelPrint()
{
    if (!m_printPickerOpen)
        return;
    m_printPickerOpen = false;
    Q_EMIT printPickerChanged();
}

void WholesalePortalController::setGeneratingFlag(bool on)
{
    setFlag(m_generating, on);
}

QCoro::Task<QList<LocalListing>> WholesalePortalController::priceListRows()
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        throw std::runtime_error("no local database");
    const auto &t = db->listings();
    QList<LocalListing> rows = co_await guarded(
        db->get(t.select().where(t.businessId == SessionManager::getBusinessId() && t.deletedAt.isNull())));
    // Filtered in place: a catalogue of thousands is never held twice.
    rows.removeIf([this](const LocalListing &row) {
        if (!isOfferedToBuyers(row) || !row.wholesalePrice || *row.wholesalePrice <= 0)
            return true;
        if (!m_categoryId.isEmpty() && row.categoryId.value_or(QString()) != m_categoryId)
            return true;
        return !m_subcategoryId.isEmpty() && row.subcategoryId.value_or(QString()) != m_subcategoryId;
    });
    co_return rows;
}

namespace {

// Decoding a camera-sized JPEG takes milliseconds even scaled: it runs on the
// thread pool, so the window keeps answering and several decode at once.
QCoro::Task<QImage> decodeAway(QByteArray encoded)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> decoded = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, encoded = std::move(encoded)] {
        promise->addResult(WholesalePdfService::decodePhoto(encoded));
        promise->finish();
    });
    co_return co_await decoded;
}

} // namespace

QCoro::Task<QByteArray> WholesalePortalController::fetchPhoto(QString address)
{
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return QByteArray();
    const QPointer<WholesalePortalController> alive(this);
    ++m_runningFetches;
    m_peakFetches = std::max(m_peakFetches, m_runningFetches);
    QByteArray encoded;
    try {
        HttpOptions options;
        options.idleTimeout = std::chrono::milliseconds(photoTimeoutMs);
        options.totalTimeout = std::chrono::milliseconds(photoTimeoutMs);
        options.maxBodyBytes = Http::fileBodyLimit;
        HttpReply reply = co_await Http::get(url, options);
        if (reply.statusCode == 200)
            encoded = std::move(reply.body);
    } catch (const std::exception &) {
        // No photo: the row shows its "No img" box.
    }
    if (!alive)
        co_return QByteArray();
    --m_runningFetches;
    co_return encoded;
}

namespace {

// The photos of a price list, fetched in row order a little ahead of the page
// being painted: never more than a few requests at once, a slow or dead
// address holding one of them (until its time-out) while the others go on,
// and nothing fetched beyond the rows the painter allows. A photo gives its
// request's place to the next one as soon as it has arrived, and is decoded
// while that one downloads. Shared with the fetches it starts, so a fetch
// that ends after the painter has stopped still finds it.
class PhotoStream : public std::enable_shared_from_this<PhotoStream>
{
public:
    using Fetch = std::function<QCoro::Task<QByteArray>(QString)>;

    PhotoStream(QStringList addresses, int atOnce, Fetch fetch)
        : m_addresses(std::move(addresses))
        , m_atOnce(atOnce)
        , m_fetch(std::move(fetch))
    {}

    // Lets the fetches run up to (not including) this row.
    void allowUpTo(qsizetype end)
    {
        m_allowed = std::max(m_allowed, std::min(end, m_addresses.size()));
        startMore();
    }

    // The photos held now: arrived and not taken, being decoded, or on
    // their way.
    int held() const { return int(m_ready.size()) + m_running + m_decoding; }

    // Awaits the photo of a row the painter has allowed, and takes it.
    struct Take
    {
        PhotoStream &stream;
        qsizetype row;
        bool await_ready() const { return stream.m_ready.contains(row); }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            stream.m_waiting = waiting;
            stream.m_wanted = row;
        }
        QImage await_resume() { return stream.m_ready.take(row); }
    };
    static QCoro::Task<QImage> take(std::shared_ptr<PhotoStream> stream, qsizetype row)
    {
        co_return co_await Take{*stream, row};
    }

private:
    void startMore()
    {
        // A fetch that ends at once (no address) calls back in here: the
        // loop below goes on for it rather than the stack growing by a row.
        if (m_starting)
            return;
        m_starting = true;
        // As many photos again may wait for their decoding, no more: a
        // machine that decodes slower than the network brings them holds a
        // few encoded photos, not a page of them.
        while (m_running < m_atOnce && m_running + m_decoding < 2 * m_atOnce && m_next < m_allowed) {
            ++m_running;
            const qsizetype row = m_next++;
            run(shared_from_this(), row, m_addresses.at(row));
        }
        m_starting = false;
    }

    static QCoro::Task<> run(std::shared_ptr<PhotoStream> self, qsizetype row, QString address)
    {
        QByteArray encoded = co_await self->m_fetch(std::move(address));
        --self->m_running;
        ++self->m_decoding;
        self->startMore();
        QImage image = encoded.isEmpty() ? QImage() : co_await decodeAway(std::move(encoded));
        --self->m_decoding;
        self->m_ready.insert(row, image);
        self->startMore();
        if (self->m_waiting && self->m_wanted == row)
            std::exchange(self->m_waiting, {}).resume();
    }

    QStringList m_addresses;
    int m_atOnce;
    Fetch m_fetch;
    QHash<qsizetype, QImage> m_ready;
    qsizetype m_next = 0;
    qsizetype m_allowed = 0;
    int m_running = 0;
    int m_decoding = 0;
    bool m_starting = false;
    std::coroutine_handle<> m_waiting;
    qsizetype m_wanted = -1;
};

QCoro::Task<QByteArray> noPhoto() { co_return QByteArray(); }

} // namespace

QCoro::Task<int> WholesalePortalController::writePriceList(QList<LocalListing> rows, QIODevice *out)
{
    QList<WholesalePdfItem> items;
    QStringList photos;
    items.reserve(rows.size());
    photos.reserve(rows.size());
    // Read without writing: the caller may still share the rows, and a
    // write would copy them all.
    for (qsizetype at = 0; at < rows.size(); ++at) {
        // A long list gives the window its turns while it is taken apart.
        if (at > 0 && at % 500 == 0)
            co_await guarded(QCoro::sleepFor(std::chrono::milliseconds(0)));
        const LocalListing &row = rows.at(at);
        items.append(WholesalePdfItem{
            row.name, row.brand, row.model, row.barcode, Money::fromStoredMinor(row.wholesalePrice.value_or(0)), {}});
        const QJsonDocument media = QJsonDocument::fromJson(row.mediaUrls.toUtf8());
        const QJsonArray list = media.array();
        photos.append(media.isArray() && !list.isEmpty() ? list.first().toVariant().toString() : QString());
    }
    rows.clear();
    WholesalePdfPages pages(pdfRequest(std::move(items)), out);

    // The photos held at any time are those of the page being painted and
    // of the next one, at most.
    const QPointer<WholesalePortalController> alive(this);
    auto stream = std::make_shared<PhotoStream>(std::move(photos), photoFetchesAtOnce, [alive](QString address) {
        return alive ? alive->fetchPhoto(std::move(address)) : noPhoto();
    });
    for (int page = 0; page < pages.pageCount(); ++page) {
        stream->allowUpTo(pages.endRow(std::min(page + 1, pages.pageCount() - 1)));
        QList<QImage> shown;
        for (int row = pages.firstRow(page); row < pages.endRow(page); ++row) {
            shown.append(co_await guarded(PhotoStream::take(stream, row)));
            m_peakHeld = std::max(m_peakHeld, int(shown.size()) + stream->held());
        }
        pages.paintNext(shown);
        // A page whose photos were all at hand (or none) came without a
        // wait: the window gets its turn between pages all the same.
        co_await guarded(QCoro::sleepFor(std::chrono::milliseconds(0)));
    }
    pages.finish();
    co_return pages.pageCount();
}

WholesalePdfRequest WholesalePortalController::pdfRequest(QList<WholesalePdfItem> items) const
{
    const QVariantMap record = m_record.value_or(QVariantMap());
    auto nameIn = [](const QVariantList &list, const QString &id) -> std::optional<QString> {
        if (id.isEmpty())
            return std::nullopt;
        for (const QVariant &entry : list)
            if (entry.toMap().value(QStringLiteral("id")).toString() == id)
                return entry.toMap().value(QStringLiteral("name")).toString();
        return std::nullopt;
    };
    auto orDefault = [&](const char *key, const QString &fallback) {
        const QString value = textOf(record, key);
        return record.contains(QString::fromLatin1(key)) && !record.value(QString::fromLatin1(key)).isNull()
                       ? value
                       : fallback;
    };
    const QString terms = m_termsText.trimmed();
    return WholesalePdfRequest{
            .token = textOf(record, "wholesale_token"),
            .businessName = orDefault("business_name", QStringLiteral("Tradvale Store")),
            .categoryName = nameIn(m_categories, m_categoryId),
            .currencySymbol = orDefault("currency_symbol", QStringLiteral("₦")),
            .currencyCode = orDefault("default_currency", QStringLiteral("NGN")),
            .items = std::move(items),
            .subcategoryName = nameIn(m_subcategories, m_subcategoryId),
            .subdomain = textOf(record, "subdomain").isEmpty() ? QStringLiteral("store") : textOf(record, "subdomain"),
            .terms = terms.isEmpty() ? std::nullopt : std::optional<QString>(terms),
    };
}

QCoro::Task<> WholesalePortalController::buildAndDeliver(std::optional<PrinterInfo> printer)
{
    const BusyScope busy(busySetter(&WholesalePortalController::setGeneratingFlag));
    try {
        QList<LocalListing> rows = co_await priceListRows();
        if (rows.isEmpty()) {
            notice(ToastHelper::Kind::Warning, QStringLiteral("No Wholesale Items"),
                   QStringLiteral("No wholesale listings match the selected category/subcategory filter."), 4000);
            co_return;
        }
        auto *printing = Platform::find<Printing>();
        if (!printer && !printing)
            throw std::runtime_error("no way to save files on this system");
        // Written to a private temporary file as it is painted, handed on from
        // there, and removed when this ends: a list of thousands of rows is
        // never held in memory whole, and nothing of it stays behind.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tradvale-pricelist-XXXXXX.pdf"));
        if (!file.open())
            throw std::runtime_error("no room for the PDF in the temporary folder");
        co_await guarded(writePriceList(std::move(rows), &file));
        if (!file.flush())
            throw std::runtime_error("the PDF could not be written");
        const QString name = WholesalePdfService::fileName(pdfRequest({}).subdomain);
        if (printer) {
            bool accepted = false;
            if (printing)
                accepted = co_await guarded(printing->printPdfFile(printer->url, file.fileName(), name));
            if (accepted)
                notice(ToastHelper::Kind::Success, QStringLiteral("Sent to Printer"),
                       QStringLiteral("The price list was sent to %1.").arg(printer->name));
            else
                errorNotice(QStringLiteral("The price list could not be sent to %1.").arg(printer->name));
            co_return;
        }
        co_await guarded(printing->sharePdfFile(file.fileName(), name));
    } catch (const std::exception &error) {
        notice(ToastHelper::Kind::Error, QStringLiteral("PDF Generation Error"),
               QStringLiteral("Failed to generate wholesale PDF: ") + QString::fromUtf8(error.what()));
    }
}
