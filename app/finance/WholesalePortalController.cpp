/*
 * Loads the wholesale portal's record into m_record and the editable fields, saves those fields
 * back, and turns the business's local listings into a price list that is saved or printed. The
 * list takes one path: rows are read on the database's thread, photos are fetched over HTTP for
 * the writer, the PDF grows in a temporary file, and the platform's Printing receives that file.
 * Network and file work runs in coroutines that report progress through busy flags sharing one
 * signal. m_linkRevoked blocks the link, saving and printing from a successful regeneration until
 * a fresh record has loaded, because the old record still holds the dead token.
 */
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// The notice table's colours, at the top of the window unless told.
void notice(ToastHelper::Kind kind, const QString &title, const QString &message, int ms = 3000,
            ToastHelper::Placement placement = ToastHelper::Placement::Top)
{
    ToastHelper::Options options = ToastHelper::preset(kind);
    options.duration = std::chrono::milliseconds(ms);
    // Only Top overrides the preset. Its margins go back to those of a default Options, since the
    // preset's own belong to the placement being replaced. With Bottom the preset's placement and
    // margins stay as they are.
    if (placement == ToastHelper::Placement::Top) {
        options.placement = placement;
        options.margins = ToastHelper::Options{}.margins;
    }
    ToastHelper::show(title, message, options);
}

void errorNotice(const QString &message) { notice(ToastHelper::Kind::Error, QStringLiteral("Error"), message); }

QString textOf(const QVariantMap &record, const char *key)
{
    // A missing key and a null value both come out as an empty string. Code that must tell them
    // from a stored empty text has to ask the record itself, as pdfRequest() does.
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
    // An unchanged flag emits nothing. m_loading starts out true, for example, so setting it again
    // at the first load is silent.
    if (flag == on)
        return;
    flag = on;
    Q_EMIT flagsChanged();
}

QString WholesalePortalController::link() const
{
    // After a regeneration m_record still holds the old token, so a record alone is not enough to
    // give a link.
    if (!m_record || m_linkRevoked)
        return {};
    return WholesalePdfService::wholesaleLink(textOf(*m_record, "subdomain"), textOf(*m_record, "wholesale_token"));
}

QString WholesalePortalController::minimumLabel() const
{
    // No record yet, a null currency and an empty one all lead to the NGN label.
    const QString currency = m_record ? textOf(*m_record, "default_currency") : QString();
    return QStringLiteral("Minimum Order Amount (%1)").arg(currency.isEmpty() ? QStringLiteral("NGN") : currency);
}

QVariantList WholesalePortalController::categoryChoices() const
{
    // The empty id equals m_categoryId while nothing is chosen, so this entry is the selected one
    // at first, and listed() takes an empty id as no filter.
    QVariantList choices{QVariantMap{{QStringLiteral("id"), QString()},
                                     {QStringLiteral("name"), QStringLiteral("All Categories (Entire Catalog)")}}};
    choices.append(m_categories);
    return choices;
}

QVariantList WholesalePortalController::subcategoryChoices() const
{
    QVariantList choices;
    // With the whole catalogue chosen there is no second choice at all, not even the entry for all
    // subcategories.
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
    // The old subcategory belongs to the old category. Kept, it would make listed() ask for both
    // at once, and normally no row would match. Choosing the same category again also clears the
    // subcategory, as there is no check for an unchanged id here.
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
    // A reply is handled in three ways: failed() stops here with a fixed text and does not load
    // the category lists, ok() fills the fields, and what remains shows the server's message but
    // still goes on to loadScope().
    if (portal.failed()) {
        errorNotice(QStringLiteral("Failed to connect to server"));
        co_return;
    }
    if (portal.ok()) {
        const QVariantMap record = portal.value();
        m_record = record;
        // The revoked mark is lifted here and nowhere else. If the reload after a regeneration
        // fails, the link stays empty until a later load succeeds.
        m_linkRevoked = false;
        // A record without this key counts as enabled.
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
    // Without a business or a local database the lists keep what they had, and the price list can
    // still be asked for without a category.
    if (business.isEmpty() || !db)
        co_return;
    try {
        const auto &c = db->categories();
        const auto &s = db->subcategories();
        const QList<LocalCategory> categories = co_await guarded(
                db->get(c.select().where(c.businessId == business && c.deletedAt.isNull()).orderBy({c.name.asc()})));
        const QList<LocalSubcategory> subcategories = co_await guarded(
                db->get(s.select().where(s.businessId == business && s.deletedAt.isNull()).orderBy({s.name.asc()})));
        // Both queries have finished before either list is touched. Clearing earlier would leave
        // categories without their subcategories, or empty lists, when the second query throws.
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
    // The button may be pressed again while a save is still waiting for its reply; that press is
    // dropped.
    if (m_saving)
        return;
    runOnce(QStringLiteral("saveWholesale"), [&] { return save(); });
}

QCoro::Task<> WholesalePortalController::save()
{
    // An empty field means no minimum; anything else must be a plain amount
    // of zero or more, never silently saved as 0.
    const QString typed = m_minimumText.trimmed();
    // An empty field is sent as 0, and loadPortalData() shows a stored 0 as an empty field again,
    // so the two directions agree. A text such as "-5" or "abc" stops below and nothing is sent.
    qint64 minimum = 0;
    if (!typed.isEmpty()) {
        const auto parsed = Money::parse(typed);
        if (!parsed || parsed->isNegative()) {
            errorNotice(QStringLiteral("Enter a valid minimum order amount"));
            co_return;
        }
        minimum = parsed->minor();
    }
    // Set only after the amount has passed, so a rejected entry never switches the page to saving.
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
    // While a regeneration runs, a second confirmation cannot be opened over it.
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
    // The confirmation must be open, and it is closed before the request starts. A second press
    // therefore finds it closed and cannot revoke the link that was just made.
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
    // Both failure branches return before m_linkRevoked is set, so the link on show stays
    // available when no new one was made.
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
    // link() reads m_linkRevoked, so the signal has to follow the change for the page to drop the
    // old link at once.
    Q_EMIT recordChanged();
    // Launched, not awaited: the regenerating flag ends with this coroutine, while the reload
    // shows its own loading flag.
    launch(loadPortalData(), QStringLiteral("Wholesale portal reload"));
}

void WholesalePortalController::setRegeneratingFlag(bool on)
{
    setFlag(m_regenerating, on);
}

void WholesalePortalController::copyLink()
{
    const QString value = link();
    // link() is already empty without a record or after a revocation, so neither needs its own
    // test here.
    if (value.isEmpty())
        return;
    if (auto *clipboard = Platform::find<Clipboard>())
        clipboard->setText(value);
    notice(ToastHelper::Kind::Success, QStringLiteral("Copied"), QStringLiteral("Wholesale link copied to clipboard!"),
           2000, ToastHelper::Placement::Bottom);
}

void WholesalePortalController::generatePdf()
{
    // The PDF request carries the record's token. A list made without a record would have none,
    // and one made after a revocation would hand buyers a dead link. The generating flag is shared
    // with printing, so one list is built at a time.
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
    // An index outside the list is ignored, which keeps the current choice valid for
    // confirmPrint(). Choosing the same printer again emits nothing.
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
    // The first printer stands in when none is marked as default. With three printers and the
    // third marked, the loop leaves index 2; if several were marked, the last of them would win.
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
    // Taken as a copy before the picker closes, because askPrint() replaces m_printers the next
    // time it opens while this print may still be running.
    const PrinterInfo chosen = m_printers.at(m_printerIndex);
    m_printPickerOpen = false;
    Q_EMIT printPickerChanged();
    // Asked again because the picker can stay open while a regeneration revokes the link or
    // another list starts. The picker has closed by now in either case.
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

namespace {

// What a buyer can order, with a wholesale price, in the chosen category and
// subcategory (none chosen: all).
bool listed(const LocalListing &row, const QString &categoryId, const QString &subcategoryId)
{
    // A row without a wholesale price and one priced at zero or less are both left out.
    if (!isOfferedToBuyers(row) || !row.wholesalePrice || *row.wholesalePrice <= 0)
        return false;
    // A row without a category counts as having an empty id, which never equals a chosen one. With
    // category "c1" and no subcategory chosen, a row in "c1" with subcategory "s2" is listed and a
    // row without a category is not.
    if (!categoryId.isEmpty() && row.categoryId.value_or(QString()) != categoryId)
        return false;
    return subcategoryId.isEmpty() || row.subcategoryId.value_or(QString()) == subcategoryId;
}

// The listings of a price list read on the database's thread straight into
// the list's rows, one listing at a time: a catalogue of thousands is never
// held as listings.
struct PriceListQuery
{
    using Result = WholesalePdfRows;

    storage::Select<ListingsTable> select;
    QString categoryId;
    QString subcategoryId;

    QStringList tables() const { return select.tables(); }
    Result run(storage::Connection &connection) const
    {
        // Items and photos run in parallel: entry i of one belongs to entry i of the other. A row
        // must therefore add to both or to neither, which is why the filter returns before the
        // first append and a missing photo still adds an empty address.
        Result rows;
        connection.query(select.statement(), [&](const storage::ResultRow &result) {
            const LocalListing row = select.table().map(result);
            if (!listed(row, categoryId, subcategoryId))
                return;
            rows.items.append(WholesalePdfItem{row.name,
                                               row.brand,
                                               row.model,
                                               row.barcode,
                                               Money::fromStoredMinor(row.wholesalePrice.value_or(0)),
                                               {}});
            // The first entry of the stored JSON array is the photo, so ["a.jpg","b.jpg"] gives
            // "a.jpg". Text that does not parse, is not an array or is an empty array gives an
            // empty address.
            const QJsonDocument media = QJsonDocument::fromJson(row.mediaUrls.toUtf8());
            const QJsonArray list = media.array();
            rows.photos.append(media.isArray() && !list.isEmpty() ? list.first().toVariant().toString() : QString());
        });
        return rows;
    }
};

// Lets both branches of the fetch callback in writePriceList() give the same task type when
// nothing is to be fetched.
QCoro::Task<QByteArray> noPhoto() { co_return QByteArray(); }

} // namespace

QCoro::Task<WholesalePdfRows> WholesalePortalController::priceListItems()
{
    auto *db = Services::find<AppDatabase>();
    // Thrown rather than answered with empty rows, which buildAndDeliver() would report as a
    // filter that matches nothing.
    if (!db)
        throw std::runtime_error("no local database");
    const auto &t = db->listings();
    // The query holds its own copies of the chosen ids, so a choice made on the page while the
    // database's thread reads cannot change the filter halfway through the list.
    co_return co_await guarded(db->get(
        PriceListQuery{t.select().where(t.businessId == SessionManager::getBusinessId() && t.deletedAt.isNull()),
                       m_categoryId, m_subcategoryId}));
}

QCoro::Task<QByteArray> WholesalePortalController::fetchPhoto(QString address)
{
    const QUrl url(address);
    // Only absolute http and https addresses are fetched. "photos/1.jpg" has no scheme and gives
    // no photo, without a request and without being counted.
    if (address.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        co_return QByteArray();
    // The controller can be destroyed while the request is waiting, so this pointer has to be
    // asked before any member is used again.
    const QPointer<WholesalePortalController> alive(this);
    ++m_runningFetches;
    m_peakFetches = std::max(m_peakFetches, m_runningFetches);
    QByteArray encoded;
    try {
        HttpOptions options;
        // The idle limit ends a silent connection, and the total limit ends one that keeps
        // trickling bytes. With only the first, a slow server could hold one of the few request
        // places far longer than photoTimeoutMs.
        options.idleTimeout = std::chrono::milliseconds(photoTimeoutMs);
        options.totalTimeout = std::chrono::milliseconds(photoTimeoutMs);
        options.maxBodyBytes = Http::fileBodyLimit;
        HttpReply reply = co_await Http::get(url, options);
        // The body of another status, such as the page sent with a 404, is not a photo and is
        // dropped.
        if (reply.statusCode == 200)
            encoded = std::move(reply.body);
    } catch (const std::exception &) {
        // No photo: the row shows its "No img" box.
    }
    if (!alive)
        co_return QByteArray();
    // Reached after a reply and after a caught error alike, so each counted request is taken off
    // again as long as the controller exists.
    --m_runningFetches;
    co_return encoded;
}

QCoro::Task<int> WholesalePortalController::writePriceList(WholesalePdfRows rows, QIODevice *out)
{
    const QPointer<WholesalePortalController> alive(this);
    // Nothing more is asked for once the page has left.
    WholesalePdfPhotos photos{std::move(rows.photos), photoFetchesAtOnce, [alive](QString address) {
                                  // Two cases are covered: the pointer is null once the controller
                                  // is destroyed, while isClosed() tells of a page that was left
                                  // but whose object still exists.
                                  return alive && !alive->isClosed() ? alive->fetchPhoto(std::move(address))
                                                                     : noPhoto();
                              }};
    // Addresses and items are separate members of rows, so moving the one above leaves the other
    // intact here. The writer asks the first callback after its waits and stops when it gives
    // false; the second only records the peak of held photos.
    co_return co_await guarded(WholesalePdfWriter::write(
        pdfRequest(std::move(rows.items)), std::move(photos), out, [alive] { return alive && !alive->isClosed(); },
        [alive](int held) {
            if (alive)
                alive->m_peakHeld = std::max(alive->m_peakHeld, held);
        }));
}

WholesalePdfRequest WholesalePortalController::pdfRequest(QList<WholesalePdfItem> items) const
{
    // Without a record each value below takes its fallback or stays empty, so this can be called
    // at any time.
    const QVariantMap record = m_record.value_or(QVariantMap());
    // Gives no name both when nothing is chosen and when the chosen id is no longer in the list.
    auto nameIn = [](const QVariantList &list, const QString &id) -> std::optional<QString> {
        if (id.isEmpty())
            return std::nullopt;
        for (const QVariant &entry : list)
            if (entry.toMap().value(QStringLiteral("id")).toString() == id)
                return entry.toMap().value(QStringLiteral("name")).toString();
        return std::nullopt;
    };
    // The fallback replaces a missing or null value only; a stored empty text is kept. The
    // subdomain below is treated differently, as there an empty text also becomes "store".
    auto orDefault = [&](const char *key, const QString &fallback) {
        const QString value = textOf(record, key);
        return record.contains(QString::fromLatin1(key)) && !record.value(QString::fromLatin1(key)).isNull()
                       ? value
                       : fallback;
    };
    const QString terms = m_termsText.trimmed();
    // Designated initialisers must follow the order in which WholesalePdfRequest declares its
    // fields, so a new field has to be set at its declared place.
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
    // Held until this coroutine ends, so it covers the reading, the writing and the handing over,
    // and no second list can start in between.
    const BusyScope busy(busySetter(&WholesalePortalController::setGeneratingFlag));
    try {
        WholesalePdfRows rows = co_await priceListItems();
        if (rows.items.isEmpty()) {
            notice(ToastHelper::Kind::Warning, QStringLiteral("No Wholesale Items"),
                   QStringLiteral("No wholesale listings match the selected category/subcategory filter."), 4000);
            co_return;
        }
        auto *printing = Platform::find<Printing>();
        // Checked before any photo is fetched, as a list that cannot be saved would be built for
        // nothing. With a printer given, a missing Printing is reported further down as a list
        // that could not be sent.
        if (!printer && !printing)
            throw std::runtime_error("no way to save files on this system");
        // Written to a private temporary file as it is painted, handed on from
        // there, and removed when this ends: a list of thousands of rows is
        // never held in memory whole, and nothing of it stays behind.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tradvale-pricelist-XXXXXX.pdf"));
        if (!file.open())
            throw std::runtime_error("no room for the PDF in the temporary folder");
        co_await guarded(writePriceList(std::move(rows), &file));
        // The file is handed over by name, so bytes still in this object's buffer would be missing
        // for whoever opens it.
        if (!file.flush())
            throw std::runtime_error("the PDF could not be written");
        // An empty item list is enough here: only the subdomain is used, and taking it from
        // pdfRequest() gives the file name the same "store" fallback as the list itself.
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
        // Awaited because the temporary file is removed when it goes out of scope; returning
        // earlier would delete it while it is still being shared.
        co_await guarded(printing->sharePdfFile(file.fileName(), name));
    } catch (const std::exception &error) {
        // The texts thrown above end up in this notice as they are, so they must be readable for
        // the user.
        notice(ToastHelper::Kind::Error, QStringLiteral("PDF Generation Error"),
               QStringLiteral("Failed to generate wholesale PDF: ") + QString::fromUtf8(error.what()));
    }
}
