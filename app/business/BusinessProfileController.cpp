/*
 * Holds the form behind a business's settings: the typed texts in m_fields, the choices in members
 * of their own, and the user's unsaved edits in m_draft. open() takes over the draft kept by the
 * business home and starts the loads; a backend reply fills the form through applySettings and is
 * then stored on this device, and when the backend gives nothing usable the stored row fills it
 * instead. Each fill ends by laying the draft over the new values, so a late answer does not wipe
 * out what the user typed. save() checks the form, takes one snapshot of it and either sends it or
 * stores and queues it, and only the edits in that snapshot leave the draft. leave() hands the
 * draft back to the home, so it has to run for edits to survive until the next open().
 */
#include "business/BusinessProfileController.h"

#include "api/BusinessApi.h"
#include "business/BusinessHomeController.h"
#include "business/BusinessNotices.h"
#include "business/BusinessSettingsValues.h"
#include "business/ChangeSending.h"
#include "business/SupportedCurrencies.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "net/ReplyDecoder.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "sync/LocalRepository.h"
#include "sync/SyncSupport.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <cmath>

namespace {

// These strings are the keys of m_fields, of the field errors and, for texts, of the draft.
// restoreDraft takes a draft key found in m_fields for a text and any other key for a property
// name, so a field must not share its name with a property.
const QString kName = QStringLiteral("nameController");
const QString kSubdomain = QStringLiteral("subdomainController");
const QString kDescription = QStringLiteral("descriptionController");
const QString kLogo = QStringLiteral("logoUrlController");
const QString kBanner = QStringLiteral("bannerUrlController");
const QString kHours = QStringLiteral("operatingHoursController");
const QString kAddress = QStringLiteral("addressController");
const QString kPhone = QStringLiteral("phoneController");
const QString kEmail = QStringLiteral("emailController");
const QString kFacebook = QStringLiteral("facebookController");
const QString kInstagram = QStringLiteral("instagramController");
const QString kTwitter = QStringLiteral("twitterController");
const QString kLinkedin = QStringLiteral("linkedinController");
const QString kVat = QStringLiteral("vatController");
const QString kLabelWidth = QStringLiteral("labelWidthController");
const QString kLabelHeight = QStringLiteral("labelHeightController");
const QString kVoucherSpend = QStringLiteral("voucherSpendController");
const QString kVoucherReward = QStringLiteral("voucherRewardController");
const QString kVoucherMax = QStringLiteral("voucherMaxUsageController");

// Stamps rows written by a save, where this device's clock is the time at hand; rows stored from a
// load carry the backend's updated_at instead.
QDateTime localNow() { return QDateTime::currentDateTime(); }

// A decimal typed into the form; `otherwise` when it does not parse.
double decimalOr(const QString &text, double otherwise)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : otherwise;
}

// A rate as the form shows it: always with a decimal point ("16.0", "7.5").
QString rateText(double value)
{
    // The shortest form that reads back as the same double drops the decimals of a whole number,
    // so 16 comes out as "16" and gets ".0" added. A value printed with an exponent is left alone,
    // as a suffix would spoil it.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A number as it came: a whole number without decimals ("40"), else its
// shortest form.
QString receivedText(const QJsonValue &value, const QString &key)
{
    // Text passes through unchecked, so a non-numeric string can reach the form; what becomes of
    // it is decided when decimalOr reads the field.
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The bound keeps the value well inside qint64 and within the range where a double holds
        // whole numbers exactly. So 40.0 gives "40", while 2.5 and 1e15 go on to the shortest form
        // below.
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Objects and arrays end here, as does null if a caller has not filtered it out the way
    // receivedOr does.
    throw std::runtime_error(("\"" + key + "\" is not a number").toStdString());
}

// Missing and null both take the fallback, but an empty string is a real value and stays empty.
// Any other kind throws, which is how applySettings gives up on a reply before it has changed the
// form.
QString textOr(const QJsonObject &data, const QString &key, const QString &fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw std::runtime_error(("\"" + key + "\" is not text").toStdString());
    return value.toString();
}

// Only a JSON boolean counts: 1 or "true" throws instead of being converted.
bool boolOr(const QJsonObject &data, const QString &key, bool fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw std::runtime_error(("\"" + key + "\" is not a boolean").toStdString());
    return value.toBool();
}

// Looser than textOr, since numbers, strings and booleans are all turned into text; the fallback
// serves only a missing or null value.
QString receivedOr(const QJsonObject &data, const QString &key, const QString &fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return receivedText(value, key);
}

} // namespace

// Gives each field an entry before anyone can edit, because setField ignores names that m_fields
// does not hold. The numeric texts start with the values applySettings also uses when the reply
// lacks them.
BusinessProfileController::BusinessProfileController(QObject *parent)
    : Controller(parent)
    , m_currencies(new SupportedCurrencies(this))
{
    for (const QString &name : fieldNames())
        m_fields.insert(name, QString());
    m_fields[kVat] = QStringLiteral("0.0");
    m_fields[kLabelWidth] = QStringLiteral("50.0");
    m_fields[kLabelHeight] = QStringLiteral("30.0");
    m_fields[kVoucherSpend] = QStringLiteral("0.0");
    m_fields[kVoucherReward] = QStringLiteral("0.0");
    m_fields[kVoucherMax] = QStringLiteral("100.0");
    // A new list can move the chosen currency to another position although the currency itself is
    // unchanged, so the index is announced together with the list.
    connect(m_currencies, &SupportedCurrencies::changed, this, [this] {
        Q_EMIT supportedCurrenciesChanged();
        Q_EMIT currencyIndexChanged();
    });
}

BusinessProfileController::~BusinessProfileController() = default;

// The constructor and the loops that blank the form walk this list, so a new field has to be added
// here as well as to the constants.
const QStringList &BusinessProfileController::fieldNames()
{
    static const QStringList names{kName,        kSubdomain,    kDescription,   kLogo,      kBanner,
                                   kHours,       kAddress,      kPhone,         kEmail,     kFacebook,
                                   kInstagram,   kTwitter,      kLinkedin,      kVat,       kLabelWidth,
                                   kLabelHeight, kVoucherSpend, kVoucherReward, kVoucherMax};
    return names;
}

// Looks the repository up on first use and keeps the pointer. The queue step of a save calls this
// after writeLocalSettings, which has already thrown if there is no database.
LocalRepository &BusinessProfileController::repository()
{
    if (!m_repository)
        m_repository = &LocalRepository::of(Services::find<AppDatabase>());
    return *m_repository;
}

// ---- life cycle ----------------------------------------------------------

void BusinessProfileController::open()
{
    // A second call does nothing, so the draft is taken over and the loads are started once per
    // controller.
    if (m_opened)
        return;
    // Set before anything else because noteEdit and keepDraft do nothing on a form that is not
    // open.
    m_opened = true;
    // The tab's form takes the place of one made in the background for a
    // reader: the tab's is the one the user edits.
    if (auto *held = Services::find<BusinessProfileController>(); held && !held->m_opened)
        Services::remove<BusinessProfileController>(QString(), held);
    Services::add<BusinessProfileController>(this);
    // The cast gives null when no context is registered or it is of another type; the form then
    // starts without a draft. This must come before restoreDraft and init, since later fills lay
    // m_draft over what they load.
    if (auto *home = qobject_cast<BusinessHomeContext *>(Services::find<BusinessContext>()))
        m_draft = home->settingsDraft;
    restoreDraft();
    init();
}

// The draft is handed over before shutDown and while the controller is still registered, so the
// next form to open finds the edits in the home context.
void BusinessProfileController::leave()
{
    keepDraft();
    shutDown();
    Services::remove<BusinessProfileController>(QString(), this);
}

// Starts three tasks without waiting for them, so none may count on another having finished. That
// is why the quick local read checks m_loadedFromBackend before it touches the currency.
void BusinessProfileController::init()
{
    // Other folders read the newest settings of the open business.
    if (auto *values = qobject_cast<BusinessSettingsValues *>(Services::find<BusinessSettingsSource>()))
        values->follow(this);
    launch(readLocalSettings(false), QStringLiteral("Reading the local settings"));
    launch(fetchSupportedCurrencies(), QStringLiteral("Loading the currencies"));
    launch(fetchSettings(), QStringLiteral("Loading the settings"));
}

// ---- observables ---------------------------------------------------------

void BusinessProfileController::setLoading(bool on)
{
    if (on == m_isLoading)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
    Q_EMIT canSaveChanged();
}

void BusinessProfileController::setSaving(bool on) { setSavingFlag(m_isSaving, on); }

void BusinessProfileController::setSyncRunning(bool on) { setSavingFlag(m_syncRunning, on); }

// Serves both the save flag and the sync flag. isSaving() is read before and after the change, so
// isSavingChanged goes out only when its answer differs, while canSaveChanged follows every change
// of either flag.
void BusinessProfileController::setSavingFlag(bool &flag, bool on)
{
    if (on == flag)
        return;
    const bool wasSaving = isSaving();
    flag = on;
    if (isSaving() != wasSaving)
        Q_EMIT isSavingChanged();
    Q_EMIT canSaveChanged();
}

// Turned on by a load that was applied and by a save the backend accepted, but not by a queued
// save. Whoever shows the save button is told through canSaveChanged.
void BusinessProfileController::setLoadedFromBackend(bool on)
{
    if (on == m_loadedFromBackend)
        return;
    m_loadedFromBackend = on;
    Q_EMIT loadedFromBackendChanged();
    Q_EMIT canSaveChanged();
}

void BusinessProfileController::setField(const QString &name, const QString &text)
{
    // Unknown names and unchanged text stop here, so they neither reach the draft nor clear an
    // error.
    if (!m_fields.contains(name) || m_fields.value(name).toString() == text)
        return;
    m_fields[name] = text;
    // The text goes into the draft as typed, without trimming or checking; both wait until the
    // save.
    noteEdit(name, text);
    Q_EMIT fieldsChanged();
    // Typing in a field removes that field's error at once; the next save checks the form afresh.
    if (m_fieldErrors.remove(name) > 0)
        Q_EMIT fieldErrorsChanged();
    // The voucher maximum has a change signal of its own besides fieldsChanged, so each path that
    // alters it must send both, as setFieldsQuietly does too.
    if (name == kVoucherMax)
        Q_EMIT voucherMaxUsageTextChanged();
}

void BusinessProfileController::noteEdit(const QString &key, const QVariant &value)
{
    // m_filling is on while code fills the form, which keeps loaded values from being taken for
    // the user's edits. A form that was never opened records nothing either.
    if (!m_filling && m_opened)
        m_draft.insert(key, value);
}

void BusinessProfileController::restoreDraft()
{
    if (m_draft.isEmpty())
        return;
    // The setters reached below call noteEdit, which would otherwise insert into m_draft while
    // this loop walks it. The rollback puts back the earlier value, so when a fill calls this with
    // the flag already on, it stays on for the rest of that fill.
    const QScopedValueRollback filling(m_filling, true);
    QVariantMap texts;
    for (auto it = m_draft.cbegin(); it != m_draft.cend(); ++it) {
        // Texts are collected and set together; everything else goes through setProperty by name.
        // The key a setter gives noteEdit must therefore be the exact property name, or Qt would
        // add a dynamic property and the edit would not return to the form.
        if (m_fields.contains(it.key()))
            texts.insert(it.key(), it.value());
        else
            setProperty(it.key().toLatin1().constData(), it.value());
    }
    if (!texts.isEmpty())
        setFieldsQuietly(texts);
}

void BusinessProfileController::keepDraft()
{
    // An unopened form has an empty draft, and writing that would erase the edits the home is
    // keeping.
    if (!m_opened)
        return;
    if (auto *home = qobject_cast<BusinessHomeContext *>(Services::find<BusinessContext>()))
        home->settingsDraft = m_draft;
}

// Sets many texts with a single fieldsChanged. Unlike setField it records no draft, clears no
// errors and does not check the names, so callers pass only keys from fieldNames() or ones already
// found in m_fields.
void BusinessProfileController::setFieldsQuietly(const QVariantMap &values)
{
    const QString oldVoucherMax = field(kVoucherMax);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_fields[it.key()] = it.value().toString();
    Q_EMIT fieldsChanged();
    if (field(kVoucherMax) != oldVoucherMax)
        Q_EMIT voucherMaxUsageTextChanged();
}

void BusinessProfileController::setDefaultCurrency(const QString &code)
{
    // Marked even when the code equals the current one: picking the currency already shown is
    // still a choice, and the stored currency read at start-up must not replace it.
    m_currencyChosen = true;
    noteEdit(QStringLiteral("defaultCurrency"), code);
    if (code == m_defaultCurrency)
        return;
    m_defaultCurrency = code;
    Q_EMIT defaultCurrencyChanged();
    Q_EMIT currencyIndexChanged();
}

void BusinessProfileController::setFeeBearer(const QString &value)
{
    noteEdit(QStringLiteral("feeBearer"), value);
    assignAndNotify(this, m_feeBearer, value, &BusinessProfileController::feeBearerChanged);
}

// Makes no draft entry because the user edits the rate as the kVat text. This number follows fills
// and completed or queued saves, so it can differ from the text while an edit is unsaved.
void BusinessProfileController::setVatPercentage(double value)
{
    assignAndNotify(this, m_vatPercentage, value, &BusinessProfileController::vatPercentageChanged);
}

void BusinessProfileController::setLabelShowPrice(bool on)
{
    noteEdit(QStringLiteral("labelShowPrice"), on);
    assignAndNotify(this, m_labelShowPrice, on, &BusinessProfileController::labelShowPriceChanged);
}

void BusinessProfileController::setLabelShowName(bool on)
{
    noteEdit(QStringLiteral("labelShowName"), on);
    assignAndNotify(this, m_labelShowName, on, &BusinessProfileController::labelShowNameChanged);
}

void BusinessProfileController::setLabelPrintType(const QString &value)
{
    noteEdit(QStringLiteral("labelPrintType"), value);
    assignAndNotify(this, m_labelPrintType, value, &BusinessProfileController::labelPrintTypeChanged);
}

void BusinessProfileController::setEnableVouchers(bool on)
{
    noteEdit(QStringLiteral("enableVouchers"), on);
    assignAndNotify(this, m_enableVouchers, on, &BusinessProfileController::enableVouchersChanged);
}

QVariantList BusinessProfileController::supportedCurrencies() const { return m_currencies->list(); }

QVariantList BusinessProfileController::currencyItems() const { return m_currencies->items(); }

int BusinessProfileController::currencyIndex() const { return m_currencies->indexOf(m_defaultCurrency); }

// ---- loading and saving ----------------------------------------------------

QCoro::Task<> BusinessProfileController::fetchSupportedCurrencies() { co_await m_currencies->load(*this); }

QCoro::Task<> BusinessProfileController::fetchSettings()
{
    // Held for the whole coroutine, so the form counts as loading through the storing or the local
    // fallback too, and on every way out.
    BusyScope loading = holdBusy(&BusinessProfileController::setLoading);
    // C++ does not allow co_await inside a catch handler, so the outcome is carried out of the try
    // block in this flag and the fallback read runs after it.
    bool loaded = false;
    // Read before the first co_await, because the user can switch business while the request runs;
    // keepLoadedSettings compares it with the session of that later moment.
    const QString businessId = SessionManager::getBusinessId();
    std::optional<QDateTime> loadedAt;
    try {
        const ApiResult<QVariantMap> settings = co_await guarded(BusinessApi::settings());
        if (settings.failed())
            throw std::runtime_error(settings.message().toStdString());
        // A reply that neither failed nor is ok leaves loaded false and takes the same fallback as
        // an error. So does one that makes applySettings throw, since the flag is set only after
        // it returns.
        if (settings.ok()) {
            applySettings(settings.value());
            loaded = true;
            // A timestamp of any kind other than text is passed on as an empty string, so an odd
            // value here does not undo a load that has already been applied.
            const QVariant updatedAt = settings.value().value(QStringLiteral("updated_at"));
            loadedAt =
                syncutil::parseServerTime(updatedAt.typeId() == QMetaType::QString ? updatedAt.toString() : QString());
        }
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error loading the settings:" << error.what();
    }
    if (loaded) {
        // Comes before the storing, so a local write that fails, which keepLoadedSettings only
        // logs, does not hold back saving.
        setLoadedFromBackend(true);
        co_await keepLoadedSettings(businessId, loadedAt);
        co_return;
    }
    // Without the backend's copy the form shows what this device last stored
    // for the business, and saving stays off: placeholders saved from here
    // would replace the store's real profile.
    co_await readLocalSettings(true);
    // A form loaded in the background for a reader stays silent; only one the user has opened
    // reports the failure.
    if (m_opened)
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Error"),
                           QStringLiteral("Could not load settings from the server."));
}

QCoro::Task<> BusinessProfileController::keepLoadedSettings(QString businessId, std::optional<QDateTime> updatedAt)
{
    // The counter sells offline on the settings stored here; the loaded copy
    // is stored unless this device holds a change of them still to be sent,
    // which is newer than what the backend answered.
    auto *db = Services::find<AppDatabase>();
    // If the session moved to another business during the request, the answer belongs to the
    // earlier one and nothing is written.
    if (!db || businessId.isEmpty() || businessId != SessionManager::getBusinessId())
        co_return;
    try {
        const auto &q = db->syncQueue();
        const auto pending = co_await guarded(db->getFirst(
            q.select().where(q.targetTable == QStringLiteral("business_settings") && q.recordId == businessId)));
        if (pending)
            co_return;
        co_await guarded(writeLocalSettings(settingsBody(), businessId, updatedAt));
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error storing the loaded settings:" << error.what();
    }
}

// Works in two passes: the first reads and checks the reply and may throw, the second assigns. The
// guard spans both, so the setters do not record backend values as edits.
void BusinessProfileController::applySettings(const QVariantMap &map)
{
    // Every value is read before any is shown, so a reply with one value of
    // the wrong kind changes nothing.
    const QScopedValueRollback filling(m_filling, true);
    // As JSON, a missing key, a null and a value of the wrong kind can be told apart, which the
    // helpers depend on.
    const QJsonObject data = QJsonObject::fromVariantMap(map);
    QVariantMap texts;
    texts[kName] = textOr(data, QStringLiteral("name"), {});
    texts[kSubdomain] = textOr(data, QStringLiteral("subdomain"), {});
    texts[kDescription] = textOr(data, QStringLiteral("description"), {});
    texts[kLogo] = textOr(data, QStringLiteral("logo_url"), {});
    texts[kBanner] = textOr(data, QStringLiteral("banner_url"), {});
    const QString currency = textOr(data, QStringLiteral("default_currency"), QStringLiteral("NGN"));
    const QString feeBearer = textOr(data, QStringLiteral("fee_bearer"), QStringLiteral("BUSINESS"));
    const QJsonValue vatValue = data.value(QStringLiteral("vat_percentage"));
    double vat = 0.0;
    // Stricter than the label sizes: the rate must be a JSON number, so "16" as text rejects the
    // whole reply, while 16 gives the text "16.0" and the number 16. Missing or null means 0.
    if (!vatValue.isUndefined() && !vatValue.isNull()) {
        if (!vatValue.isDouble())
            throw std::runtime_error("\"vat_percentage\" is not a number");
        vat = vatValue.toDouble();
    }
    texts[kVat] = rateText(vat);
    // A width of 40 shows as "40", while a missing one shows as "50.0".
    texts[kLabelWidth] = receivedOr(data, QStringLiteral("label_width_mm"), QStringLiteral("50.0"));
    texts[kLabelHeight] = receivedOr(data, QStringLiteral("label_height_mm"), QStringLiteral("30.0"));
    const bool showPrice = boolOr(data, QStringLiteral("label_show_price"), true);
    const bool showName = boolOr(data, QStringLiteral("label_show_name"), true);
    const QString printType = textOr(data, QStringLiteral("label_print_type"), QStringLiteral("qrcode"));
    const bool vouchers = boolOr(data, QStringLiteral("enable_vouchers"), false);
    texts[kVoucherSpend] = receivedOr(data, QStringLiteral("voucher_profit_spend_amount"), QStringLiteral("0.0"));
    texts[kVoucherReward] = receivedOr(data, QStringLiteral("voucher_reward_amount"), QStringLiteral("0.0"));
    texts[kVoucherMax] = receivedOr(data, QStringLiteral("voucher_max_usage_percentage"), QStringLiteral("100.0"));
    texts[kHours] = textOr(data, QStringLiteral("operating_hours"), {});
    texts[kAddress] = textOr(data, QStringLiteral("address"), {});
    texts[kPhone] = textOr(data, QStringLiteral("phone"), {});
    texts[kEmail] = textOr(data, QStringLiteral("email"), {});
    // A missing or null object becomes an empty one, which clears the four link fields; any other
    // kind rejects the reply.
    const QJsonValue social = data.value(QStringLiteral("social_links"));
    if (!social.isUndefined() && !social.isNull() && !social.isObject())
        throw std::runtime_error("\"social_links\" is not an object");
    const QJsonObject links = social.toObject();
    texts[kFacebook] = textOr(links, QStringLiteral("facebook"), {});
    texts[kInstagram] = textOr(links, QStringLiteral("instagram"), {});
    texts[kTwitter] = textOr(links, QStringLiteral("twitter"), {});
    texts[kLinkedin] = textOr(links, QStringLiteral("linkedin"), {});

    setFieldsQuietly(texts);
    m_currencyChosen = false;
    setDefaultCurrency(currency);
    setFeeBearer(feeBearer);
    setVatPercentage(vat);
    setLabelShowPrice(showPrice);
    setLabelShowName(showName);
    setLabelPrintType(printType);
    setEnableVouchers(vouchers);
    // Last, so that unsaved edits win over what was just loaded.
    restoreDraft();
}

// With fillForm false only the currency may change, as a stopgap until the backend answers; with
// true the stored row fills the form. A read that fails is logged and then treated like a business
// with no stored row.
QCoro::Task<> BusinessProfileController::readLocalSettings(bool fillForm)
{
    auto *db = Services::find<AppDatabase>();
    const QString businessId = SessionManager::getBusinessId();
    std::optional<LocalBusinessSetting> row;
    if (db && !businessId.isEmpty()) {
        try {
            const BusinessSettingsTable &t = db->businessSettings();
            const QList<LocalBusinessSetting> rows = co_await guarded(db->get(t.select().where(t.id == businessId)));
            if (!rows.isEmpty())
                row = rows.first();
        } catch (const std::exception &error) {
            qCDebug(lcBusinessSettings).noquote() << "Error reading the local settings:" << error.what();
        }
    }
    if (!fillForm) {
        // Until the backend answers, the currency is this business's stored one.
        if (row && row->defaultCurrency && !row->defaultCurrency->isEmpty() && !m_currencyChosen
            && !m_loadedFromBackend) {
            // Assigned directly because setDefaultCurrency would mark the currency as chosen. The
            // flags are tested after the read, as the user or the backend may have set the
            // currency while it ran.
            m_defaultCurrency = *row->defaultCurrency;
            Q_EMIT defaultCurrencyChanged();
            Q_EMIT currencyIndexChanged();
        }
        co_return;
    }
    // Taken after the last co_await: held across one, it would keep edits typed in the meantime
    // out of the draft.
    const QScopedValueRollback filling(m_filling, true);
    QVariantMap texts;
    // Every text starts blank, so with no stored row the form shows empty fields plus the draft,
    // not sample values. The switches and the currency then keep what they had.
    for (const QString &name : fieldNames())
        texts[name] = QString();
    if (row) {
        // A missing number shows as an empty field, and a whole one without decimals: 50 gives
        // "50", whereas the rate goes through rateText and gives "50.0".
        const auto number = [](const std::optional<double> &v) {
            return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString();
        };
        texts[kName] = row->name;
        texts[kSubdomain] = row->subdomain;
        texts[kDescription] = row->description.value_or(QString());
        texts[kLogo] = row->logoUrl.value_or(QString());
        texts[kBanner] = row->bannerUrl.value_or(QString());
        texts[kVat] = row->vatPercentage ? rateText(*row->vatPercentage) : QString();
        texts[kLabelWidth] = number(row->labelWidthMm);
        texts[kLabelHeight] = number(row->labelHeightMm);
        texts[kVoucherSpend] = number(row->voucherProfitSpendAmount);
        texts[kVoucherReward] = number(row->voucherRewardAmount);
        texts[kVoucherMax] = number(row->voucherMaxUsagePercentage);
        // An empty stored currency is ignored and the one already shown stays.
        if (row->defaultCurrency && !row->defaultCurrency->isEmpty()) {
            m_defaultCurrency = *row->defaultCurrency;
            Q_EMIT defaultCurrencyChanged();
            Q_EMIT currencyIndexChanged();
        }
        setFeeBearer(row->feeBearer.value_or(QStringLiteral("BUSINESS")));
        setVatPercentage(row->vatPercentage.value_or(0.0));
        setLabelShowPrice(row->labelShowPrice.value_or(true));
        setLabelShowName(row->labelShowName.value_or(true));
        setLabelPrintType(row->labelPrintType.value_or(QStringLiteral("qrcode")));
        setEnableVouchers(row->enableVouchers.value_or(false));
    }
    setFieldsQuietly(texts);
    restoreDraft();
}

// Fills the form with sample content and the session's business name, then lays the draft over it.
// m_loadedFromBackend is left as it is, so these values do not count as the backend's.
void BusinessProfileController::_loadDefaults()
{
    const QScopedValueRollback filling(m_filling, true);
    const QString images = AppConfig::placeholderImageUrl();
    QVariantMap texts;
    for (const QString &name : fieldNames())
        texts[name] = QString();
    texts[kName] = SessionManager::getBusinessName();
    texts[kSubdomain] = QStringLiteral("my-store");
    texts[kDescription] = QStringLiteral("Welcome to our premium store.");
    texts[kLogo] = images + QStringLiteral("/id/1/100/100");
    texts[kBanner] = images + QStringLiteral("/id/180/800/300");
    texts[kVat] = QStringLiteral("0.0");
    texts[kLabelWidth] = QStringLiteral("50.0");
    texts[kLabelHeight] = QStringLiteral("30.0");
    texts[kVoucherSpend] = QStringLiteral("0.0");
    texts[kVoucherReward] = QStringLiteral("0.0");
    texts[kVoucherMax] = QStringLiteral("100.0");
    setFieldsQuietly(texts);
    // Set without setDefaultCurrency, so a sample currency does not count as a choice.
    m_defaultCurrency = QStringLiteral("NGN");
    Q_EMIT defaultCurrencyChanged();
    Q_EMIT currencyIndexChanged();
    setFeeBearer(QStringLiteral("BUSINESS"));
    setVatPercentage(0.0);
    setLabelShowPrice(true);
    setLabelShowName(true);
    setLabelPrintType(QStringLiteral("qrcode"));
    setEnableVouchers(false);
    restoreDraft();
}

// Returns the first problem only, checking name, subdomain, rate and label size in that order. The
// voucher amounts are not checked here, as settingsBody has fallbacks for them.
std::optional<BusinessProfileController::Problem> BusinessProfileController::validationProblem() const
{
    if (field(kName).trimmed().isEmpty())
        return Problem{kName, QStringLiteral("Business Name cannot be empty")};
    // Trimmed and lowered the same way as in settingsBody, so the text checked is the text sent.
    const QString subdomain = field(kSubdomain).trimmed().toLower();
    if (subdomain.isEmpty())
        return Problem{kSubdomain, QStringLiteral("Subdomain cannot be empty")};
    // "my-store" passes; "my store" and "my_store" do not.
    static const QRegularExpression slug(QStringLiteral("^[a-zA-Z0-9-]+$"));
    if (!slug.match(subdomain).hasMatch())
        return Problem{kSubdomain, QStringLiteral("Subdomain must be alphanumeric and can contain hyphens.")};
    // -1 stands for text that is no number, so "abc" and a negative rate get the same message; 0
    // is allowed.
    const double vat = decimalOr(field(kVat), -1);
    if (vat < 0)
        return Problem{kVat, QStringLiteral("VAT percentage must be a non-negative number.")};
    // The backend refuses a rate above 100; queued offline, such a save
    // would only be refused later.
    if (vat > 100)
        return Problem{kVat, QStringLiteral("VAT percentage cannot be more than 100.")};
    // Zero is refused here, unlike for the rate, and unreadable text fails through the same -1.
    if (decimalOr(field(kLabelWidth), -1) <= 0)
        return Problem{kLabelWidth, QStringLiteral("Label dimensions must be positive numbers.")};
    if (decimalOr(field(kLabelHeight), -1) <= 0)
        return Problem{kLabelHeight, QStringLiteral("Label dimensions must be positive numbers.")};
    return std::nullopt;
}

QString BusinessProfileController::validationError() const
{
    const auto problem = validationProblem();
    return problem ? problem->message : QString();
}

// Builds the whole record, not just the edits; the same body is sent, queued and stored locally.
// writeLocalSettings reads it back by these keys, so a renamed key has to change in both places.
Payload BusinessProfileController::settingsBody() const
{
    const auto trimmed = [this](const QString &name) { return field(name).trimmed(); };
    Payload body;
    body.set(QStringLiteral("name"), trimmed(kName));
    body.set(QStringLiteral("subdomain"), trimmed(kSubdomain).toLower());
    body.set(QStringLiteral("description"), trimmed(kDescription));
    body.set(QStringLiteral("logo_url"), trimmed(kLogo));
    body.set(QStringLiteral("banner_url"), trimmed(kBanner));
    body.set(QStringLiteral("default_currency"), m_defaultCurrency);
    body.set(QStringLiteral("fee_bearer"), m_feeBearer);
    // A save gets here only after validationProblem() has passed, so its rate and label sizes are
    // real numbers and the -1 is not used.
    body.set(QStringLiteral("vat_percentage"), decimalOr(field(kVat), -1));
    body.set(QStringLiteral("label_width_mm"), decimalOr(field(kLabelWidth), -1));
    body.set(QStringLiteral("label_height_mm"), decimalOr(field(kLabelHeight), -1));
    body.set(QStringLiteral("label_show_price"), m_labelShowPrice);
    body.set(QStringLiteral("label_show_name"), m_labelShowName);
    body.set(QStringLiteral("label_print_type"), m_labelPrintType);
    body.set(QStringLiteral("enable_vouchers"), m_enableVouchers);
    // Blank or unreadable voucher texts become 0, 0 and 100 instead of stopping the save.
    body.set(QStringLiteral("voucher_profit_spend_amount"), decimalOr(field(kVoucherSpend), 0));
    body.set(QStringLiteral("voucher_reward_amount"), decimalOr(field(kVoucherReward), 0));
    body.set(QStringLiteral("voucher_max_usage_percentage"), decimalOr(field(kVoucherMax), 100));
    body.set(QStringLiteral("operating_hours"), trimmed(kHours));
    body.set(QStringLiteral("address"), trimmed(kAddress));
    body.set(QStringLiteral("phone"), trimmed(kPhone));
    body.set(QStringLiteral("email"), trimmed(kEmail));
    body.set(QStringLiteral("social_links"),
             QJsonObject{{QStringLiteral("facebook"), trimmed(kFacebook)},
                         {QStringLiteral("instagram"), trimmed(kInstagram)},
                         {QStringLiteral("twitter"), trimmed(kTwitter)},
                         {QStringLiteral("linkedin"), trimmed(kLinkedin)}});
    return body;
}

QCoro::Task<> BusinessProfileController::writeLocalSettings(const Payload &body, const QString &businessId,
                                                            std::optional<QDateTime> updatedAt)
{
    auto *db = Services::find<AppDatabase>();
    // Throws instead of returning quietly, so a save does not go on to queue a change or announce
    // success when nothing was stored.
    if (!db)
        throw std::runtime_error("No local database");
    const auto text = [&](const char *key) { return body.value(QLatin1String(key)).toString(); };
    const auto real = [&](const char *key) { return std::optional<double>(body.value(QLatin1String(key)).toDouble()); };
    const auto flag = [&](const char *key) { return std::optional<bool>(body.value(QLatin1String(key)).toBool()); };
    // Opening hours, address, phone, email and social links are in the body but not copied to this
    // row, so a form filled from local storage shows them blank unless the draft holds them.
    BusinessSettingsCompanion row;
    row.id = businessId;
    row.name = text("name");
    row.subdomain = text("subdomain");
    row.description = std::optional<QString>(text("description"));
    row.logoUrl = std::optional<QString>(text("logo_url"));
    row.bannerUrl = std::optional<QString>(text("banner_url"));
    row.defaultCurrency = std::optional<QString>(text("default_currency"));
    row.feeBearer = std::optional<QString>(text("fee_bearer"));
    row.vatPercentage = real("vat_percentage");
    row.labelWidthMm = real("label_width_mm");
    row.labelHeightMm = real("label_height_mm");
    row.labelShowPrice = flag("label_show_price");
    row.labelShowName = flag("label_show_name");
    row.labelPrintType = std::optional<QString>(text("label_print_type"));
    row.enableVouchers = flag("enable_vouchers");
    row.voucherProfitSpendAmount = real("voucher_profit_spend_amount");
    row.voucherRewardAmount = real("voucher_reward_amount");
    row.voucherMaxUsagePercentage = real("voucher_max_usage_percentage");
    // Without a time the column is not set here, so no made-up time is passed for it.
    if (updatedAt)
        row.updatedAt = std::optional<QDateTime>(*updatedAt);
    // Written under the business's id, so a later write for the same business updates its row
    // instead of adding a second.
    co_await db->insertOnConflictUpdate(db->businessSettings(), row);
}

void BusinessProfileController::save()
{
    if (!canSave())
        return;
    runOnce(QStringLiteral("saveSettings"), [&] {
        // The controller is passed as a parameter, not captured: a coroutine copies its parameters
        // into its frame, while captures live in the lambda object, which is gone once this
        // expression ends. The wrapper also drops the bool result.
        return [](BusinessProfileController *self) -> QCoro::Task<> { co_await self->saveSettings(); }(this);
    });
}

QCoro::Task<bool> BusinessProfileController::saveSettings()
{
    const auto problem = validationProblem();
    // Holds one entry at most and replaces the old map whole, so a save that passes the checks
    // clears an earlier error.
    const QVariantMap errors = problem ? QVariantMap{{problem->field, problem->message}} : QVariantMap{};
    if (errors != m_fieldErrors) {
        m_fieldErrors = errors;
        Q_EMIT fieldErrorsChanged();
    }
    if (problem) {
        showBusinessNotice(ToastHelper::Kind::Error, QStringLiteral("Validation Error"), problem->message);
        co_return false;
    }
    // Raised only after the checks, so a form with a mistake never shows as saving.
    BusyScope saving = holdBusy(&BusinessProfileController::setSaving);
    // The body, the business id and the rate are fixed before anything is awaited, so edits or a
    // switch of business during the request cannot mix into this save.
    const Payload body = settingsBody();
    const QString businessId = SessionManager::getBusinessId();
    const double vat = body.value(QStringLiteral("vat_percentage")).toDouble();
    // Edits made while the save runs are not in it and stay unsaved.
    const QVariantMap sentEdits = m_draft;
    // An edit is dropped only if its value is still the one sent. If the rate was sent as "7.5"
    // and the user typed "8" meanwhile, "8" stays in the draft.
    const auto forgetSent = [this, sentEdits] {
        for (auto it = sentEdits.cbegin(); it != sentEdits.cend(); ++it)
            if (m_draft.value(it.key()) == it.value())
                m_draft.remove(it.key());
        // The home's copy is refreshed too, or the next open() would lay edits already saved over
        // the form.
        keepDraft();
    };
    co_return co_await sendOrQueue({
        .what = QStringLiteral("The settings"),
        .send = [this, body]() -> QCoro::Task<ChangeAnswer> {
            // A reply that is no JSON object leaves it open whether the
            // settings were taken: sending the whole record again is harmless.
            const ApiResult<bool> saved = co_await guarded(BusinessApi::saveSettings(body.toOrderedJson()));
            // A call that failed is reported as kept locally, not as a refusal, so the edit is not
            // turned down merely because the backend could not be reached.
            if (saved.failed()) {
                qCDebug(lcBusinessSettings).noquote() << "Saving the settings online failed:" << saved.message();
                co_return ChangeAnswer::keptLocally();
            }
            if (saved.ok())
                co_return ChangeAnswer::accepted(200);
            // Here the backend answered and said no; its own message is used if it gave one.
            co_return ChangeAnswer::refused(saved.messageOr(QStringLiteral("Failed to update remote settings.")));
        },
        .accepted = [this, body, businessId, vat, forgetSent](const ChangeAnswer &) -> QCoro::Task<> {
            // Stored before the notice and before the draft is cleared, so if the write throws,
            // the edits remain in the draft.
            co_await guarded(writeLocalSettings(body, businessId, localNow()));
            setVatPercentage(vat);
            // The backend has now taken the full record, so the form counts as its copy even if
            // the first load had failed.
            setLoadedFromBackend(true);
            forgetSent();
            showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                               QStringLiteral("Settings updated successfully."));
        },
        .queue = [this, body, businessId, vat, forgetSent]() -> QCoro::Task<> {
            // The row is written before the change is queued, so this device works with the new
            // settings at once and nothing is queued that could not be stored. While a queued
            // change for this business waits, keepLoadedSettings leaves the row alone.
            co_await guarded(writeLocalSettings(body, businessId, localNow()));
            co_await guarded(repository().enqueueSync(body, businessId));
            // m_loadedFromBackend is not touched on this path, because the backend has not
            // confirmed anything yet.
            setVatPercentage(vat);
            forgetSent();
            showBusinessNotice(ToastHelper::Kind::Info, QStringLiteral("Offline mode"),
                               QStringLiteral("Working offline. Settings queued for sync."));
        },
    });
}
