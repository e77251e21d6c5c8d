#include "business/BusinessSettingsController.h"

#include "account/KycApi.h"
#include "business/BusinessHomeController.h"
#include "business/BusinessNotices.h"
#include "business/BusinessSettingsValues.h"
#include "business/LocationForm.h"
#include "business/StaffForm.h"
#include "business/TeamApi.h"
#include "core/JsonWriter.h"
#include "core/KeyedListModel.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/AppConfig.h"
#include "net/Http.h"
#include "net/SessionManager.h"
#include "platform/Connectivity.h"
#include "platform/Platform.h"
#include "platform/PrinterSettingsService.h"
#include "platform/UrlLauncher.h"
#include "storage/AppDatabase.h"
#include "sync/BusinessApi.h"
#include "sync/LocalRepository.h"
#include "sync/SyncEngineService.h"
#include "sync/SyncQueueOwners.h"
#include "sync/SyncRouteNames.h"
#include "sync/SyncSupport.h"
#include "ui/Navigator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QUrl>
#include <QUuid>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tradvale.business.settings")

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

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QDateTime localNow()
{
    return QDateTime::currentDateTime();
}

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
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// A number as it came: a whole number without decimals ("40"), else its
// shortest form.
QString receivedText(const QJsonValue &value, const QString &key)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::floor(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    throw std::runtime_error(("\"" + key + "\" is not a number").toStdString());
}

QString textOr(const QJsonObject &data, const QString &key, const QString &fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw std::runtime_error(("\"" + key + "\" is not text").toStdString());
    return value.toString();
}

// With no connection at all a branch request could only fail after its
// time-out: the change is kept here at once and goes out with the push.
bool knownOffline()
{
    auto *connectivity = Platform::find<Connectivity>();
    return connectivity && !Connectivity::isOnline(connectivity->current());
}

bool boolOr(const QJsonObject &data, const QString &key, bool fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isBool())
        throw std::runtime_error(("\"" + key + "\" is not a boolean").toStdString());
    return value.toBool();
}

QString receivedOr(const QJsonObject &data, const QString &key, const QString &fallback)
{
    const QJsonValue value = data.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    return receivedText(value, key);
}

// The records of a list model follow `records` with as few row changes as
// possible: gone keys removed, known ones updated and moved, new ones inserted.
void follow(KeyedListModel &model, const QList<QVariantMap> &records)
{
    QSet<QString> keys;
    for (const QVariantMap &record : records)
        keys.insert(record.value(QStringLiteral("id")).toString());
    for (int row = model.count() - 1; row >= 0; --row) {
        const QVariant key = model.at(row).value(QStringLiteral("id"));
        if (!keys.contains(key.toString()))
            model.removeKey(key);
    }
    for (int i = 0; i < records.size(); ++i) {
        const QVariant key = records.at(i).value(QStringLiteral("id"));
        const int at = model.indexOfKey(key);
        if (at < 0) {
            model.insert(i, records.at(i));
            continue;
        }
        model.update(records.at(i));
        if (at != i)
            model.move(at, i);
    }
}

QString permissionsText(const QStringList &permissions)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(permissions)).toJson(QJsonDocument::Compact));
}

} // namespace

BusinessSettingsController::BusinessSettingsController(QObject *parent)
    : Controller(parent)
    , m_staffModel(new KeyedListModel(QStringLiteral("id"),
                                      {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("rawName"), QStringLiteral("initial"),
                                       QStringLiteral("email"), QStringLiteral("rawEmail"), QStringLiteral("phone"),
                                       QStringLiteral("roleLabel"), QStringLiteral("roleColor"),
                                       QStringLiteral("inviteLabel"), QStringLiteral("inviteTone"),
                                       QStringLiteral("accountLabel"), QStringLiteral("accountTone"),
                                       QStringLiteral("canResend"), QStringLiteral("permissionChips")},
                                      this))
    , m_locationModel(new KeyedListModel(QStringLiteral("id"),
                                         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("address"),
                                          QStringLiteral("phone"), QStringLiteral("isMain"),
                                          QStringLiteral("geography")},
                                         this))
{
    for (const QString &name : fieldNames())
        m_fields.insert(name, QString());
    m_fields[kVat] = QStringLiteral("0.0");
    m_fields[kLabelWidth] = QStringLiteral("50.0");
    m_fields[kLabelHeight] = QStringLiteral("30.0");
    m_fields[kVoucherSpend] = QStringLiteral("0.0");
    m_fields[kVoucherReward] = QStringLiteral("0.0");
    m_fields[kVoucherMax] = QStringLiteral("100.0");
}

BusinessSettingsController::~BusinessSettingsController() = default;

const QStringList &BusinessSettingsController::fieldNames()
{
    static const QStringList names{kName,     kSubdomain,    kDescription, kLogo,         kBanner,
                                   kHours,    kAddress,      kPhone,       kEmail,        kFacebook,
                                   kInstagram, kTwitter,     kLinkedin,    kVat,          kLabelWidth,
                                   kLabelHeight, kVoucherSpend, kVoucherReward, kVoucherMax};
    return names;
}

LocalRepository &BusinessSettingsController::repository()
{
    if (!m_repository)
        m_repository = &LocalRepository::of(Services::find<AppDatabase>());
    return *m_repository;
}

// ---- life cycle ----------------------------------------------------------

void BusinessSettingsController::installCurrencySource()
{
    BusinessSettingsValues::install();
}

void BusinessSettingsController::open()
{
    if (m_opened)
        return;
    m_opened = true;
    // The tab's controller takes the place of one made in the background for
    // a reader: the tab's is the one the user edits.
    if (auto *held = Services::find<BusinessSettingsController>(); held && !held->m_opened)
        Services::remove<BusinessSettingsController>(QString(), held);
    Services::add<BusinessSettingsController>(this);
    if (auto *home = qobject_cast<BusinessHomeContext *>(Services::find<BusinessContext>()))
        m_draft = home->settingsDraft;
    restoreDraft();
    init();
}

void BusinessSettingsController::leave()
{
    keepDraft();
    shutDown();
    Services::remove<BusinessSettingsController>(QString(), this);
}

void BusinessSettingsController::init()
{
    // Other folders read the newest settings of the open business.
    if (auto *values = qobject_cast<BusinessSettingsValues *>(Services::find<BusinessSettingsSource>()))
        values->follow(this);
    _bindStreams();
    launch(readLocalSettings(false), QStringLiteral("Reading the local settings"));
    launch(fetchSupportedCurrencies(), QStringLiteral("Loading the currencies"));
    launch(fetchSettings(), QStringLiteral("Loading the settings"));
    launch(fetchStaff(), QStringLiteral("Loading the staff"));
    launch(fetchLocations(), QStringLiteral("Loading the branches"));
    _loadPrinters();
    launch(fetchKycStatus(), QStringLiteral("Loading the verification status"));
}

void BusinessSettingsController::close()
{
    m_staffSubscription.reset();
    m_locationsSubscription.reset();
    delete m_staffForm.data();
    delete m_locationForm.data();
}

void BusinessSettingsController::_bindStreams()
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        return;
    const QString businessId = SessionManager::getBusinessId();
    auto staff = db->watch(db->staff().ofBusiness(businessId));
    auto *staffWatch = staff.get();
    connect(staffWatch, &storage::QueryWatch::updated, this, [this, staffWatch] { showStaff(staffWatch->value()); });
    m_staffSubscription = std::move(staff);
    auto places = db->watch(db->locations().ofBusiness(businessId));
    auto *placesWatch = places.get();
    connect(placesWatch, &storage::QueryWatch::updated, this,
            [this, placesWatch] { showLocations(placesWatch->value()); });
    m_locationsSubscription = std::move(places);
}

// ---- observables ---------------------------------------------------------

void BusinessSettingsController::setLoading(bool on)
{
    if (on == m_isLoading)
        return;
    m_isLoading = on;
    Q_EMIT isLoadingChanged();
    Q_EMIT canSaveChanged();
}

void BusinessSettingsController::setSaving(bool on)
{
    if (on == m_isSaving)
        return;
    m_isSaving = on;
    Q_EMIT isSavingChanged();
    Q_EMIT canSaveChanged();
}

void BusinessSettingsController::setLoadedFromBackend(bool on)
{
    if (on == m_loadedFromBackend)
        return;
    m_loadedFromBackend = on;
    Q_EMIT loadedFromBackendChanged();
    Q_EMIT canSaveChanged();
}

void BusinessSettingsController::setField(const QString &name, const QString &text)
{
    if (!m_fields.contains(name) || m_fields.value(name).toString() == text)
        return;
    m_fields[name] = text;
    noteEdit(name, text);
    Q_EMIT fieldsChanged();
    if (m_fieldErrors.remove(name) > 0)
        Q_EMIT fieldErrorsChanged();
    if (name == kVoucherMax)
        Q_EMIT voucherMaxUsageTextChanged();
}

void BusinessSettingsController::noteEdit(const QString &key, const QVariant &value)
{
    if (!m_filling && m_opened)
        m_draft.insert(key, value);
}

void BusinessSettingsController::restoreDraft()
{
    if (m_draft.isEmpty())
        return;
    const QScopedValueRollback filling(m_filling, true);
    QVariantMap texts;
    for (auto it = m_draft.cbegin(); it != m_draft.cend(); ++it) {
        if (m_fields.contains(it.key()))
            texts.insert(it.key(), it.value());
        else
            setProperty(it.key().toLatin1().constData(), it.value());
    }
    if (!texts.isEmpty())
        setFieldsQuietly(texts);
}

void BusinessSettingsController::keepDraft()
{
    if (!m_opened)
        return;
    if (auto *home = qobject_cast<BusinessHomeContext *>(Services::find<BusinessContext>()))
        home->settingsDraft = m_draft;
}

void BusinessSettingsController::setFieldsQuietly(const QVariantMap &values)
{
    const QString oldVoucherMax = field(kVoucherMax);
    for (auto it = values.begin(); it != values.end(); ++it)
        m_fields[it.key()] = it.value().toString();
    Q_EMIT fieldsChanged();
    if (field(kVoucherMax) != oldVoucherMax)
        Q_EMIT voucherMaxUsageTextChanged();
}

void BusinessSettingsController::setDefaultCurrency(const QString &code)
{
    m_currencyChosen = true;
    noteEdit(QStringLiteral("defaultCurrency"), code);
    if (code == m_defaultCurrency)
        return;
    m_defaultCurrency = code;
    Q_EMIT defaultCurrencyChanged();
    Q_EMIT currencyIndexChanged();
}

void BusinessSettingsController::setFeeBearer(const QString &value)
{
    noteEdit(QStringLiteral("feeBearer"), value);
    assignAndNotify(this, m_feeBearer, value, &BusinessSettingsController::feeBearerChanged);
}

void BusinessSettingsController::setVatPercentage(double value)
{
    assignAndNotify(this, m_vatPercentage, value, &BusinessSettingsController::vatPercentageChanged);
}

void BusinessSettingsController::setLabelShowPrice(bool on)
{
    noteEdit(QStringLiteral("labelShowPrice"), on);
    assignAndNotify(this, m_labelShowPrice, on, &BusinessSettingsController::labelShowPriceChanged);
}

void BusinessSettingsController::setLabelShowName(bool on)
{
    noteEdit(QStringLiteral("labelShowName"), on);
    assignAndNotify(this, m_labelShowName, on, &BusinessSettingsController::labelShowNameChanged);
}

void BusinessSettingsController::setLabelPrintType(const QString &value)
{
    noteEdit(QStringLiteral("labelPrintType"), value);
    assignAndNotify(this, m_labelPrintType, value, &BusinessSettingsController::labelPrintTypeChanged);
}

void BusinessSettingsController::setEnableVouchers(bool on)
{
    noteEdit(QStringLiteral("enableVouchers"), on);
    assignAndNotify(this, m_enableVouchers, on, &BusinessSettingsController::enableVouchersChanged);
}

void BusinessSettingsController::setKycStatus(const QString &status)
{
    assignAndNotify(this, m_kycStatus, status, &BusinessSettingsController::kycStatusChanged);
}

QVariantList BusinessSettingsController::currencyItems() const
{
    QVariantList items;
    for (const QVariant &entry : m_supportedCurrencies) {
        const QVariantMap currency = entry.toMap();
        const QString code = currency.value(QStringLiteral("code")).toString();
        const QString name = currency.value(QStringLiteral("name")).toString();
        const QString symbol = currency.value(QStringLiteral("symbol")).toString();
        // The code stands in for a missing or empty name.
        QString label = name.isEmpty() ? code : name;
        if (!symbol.isEmpty())
            label += QStringLiteral(" (") + symbol + QStringLiteral(")");
        items << QVariantMap{{QStringLiteral("value"), code}, {QStringLiteral("label"), label}};
    }
    return items;
}

int BusinessSettingsController::currencyIndex() const
{
    // An unknown code shows the first currency, while the code itself is
    // kept and sent until the user chooses another.
    for (int i = 0; i < m_supportedCurrencies.size(); ++i) {
        if (m_supportedCurrencies.at(i).toMap().value(QStringLiteral("code")).toString() == m_defaultCurrency)
            return i;
    }
    return m_supportedCurrencies.isEmpty() ? -1 : 0;
}

QString BusinessSettingsController::kycLabel() const
{
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return QStringLiteral("Verified");
    if (m_kycStatus == QLatin1String("FAILED"))
        return QStringLiteral("Verification Failed");
    return QStringLiteral("Unverified");
}

QString BusinessSettingsController::kycTone() const
{
    if (m_kycStatus == QLatin1String("VERIFIED"))
        return QStringLiteral("success");
    if (m_kycStatus == QLatin1String("FAILED"))
        return QStringLiteral("error");
    return QStringLiteral("warning");
}

void BusinessSettingsController::_showSnackbar(int kind, const QString &title, const QString &message)
{
    showBusinessNotice(ToastHelper::Kind(kind), title, message);
}

// ---- currencies and settings ----------------------------------------------

QCoro::Task<> BusinessSettingsController::fetchSupportedCurrencies()
{
    try {
        const QJsonObject reply = co_await guarded(BusinessApi::getCurrencies());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
            co_return;
        const QJsonValue data = reply.value(QStringLiteral("data"));
        if (!data.isUndefined() && !data.isNull() && !data.isArray())
            throw std::runtime_error("\"data\" is not a list");
        QVariantList currencies;
        for (const QJsonValue &entry : data.toArray()) {
            if (!entry.isObject())
                throw std::runtime_error("a currency is not an object");
            currencies << entry.toObject().toVariantMap();
        }
        m_supportedCurrencies = currencies;
        Q_EMIT supportedCurrenciesChanged();
        Q_EMIT currencyIndexChanged();
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error fetching supported currencies:" << error.what();
    }
}

QCoro::Task<> BusinessSettingsController::fetchSettings()
{
    BusyScope loading = holdBusy(&BusinessSettingsController::setLoading);
    bool loaded = false;
    const QString businessId = SessionManager::getBusinessId();
    std::optional<QDateTime> loadedAt;
    try {
        const QJsonObject reply = co_await guarded(BusinessApi::getSettings());
        const QJsonValue data = reply.value(QStringLiteral("data"));
        if (reply.value(QStringLiteral("status")).toString() == QLatin1String("success") && data.isObject()) {
            applySettings(data.toObject().toVariantMap());
            loaded = true;
            loadedAt = syncutil::parseServerTime(data.toObject().value(QStringLiteral("updated_at")).toString());
        }
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error loading the settings:" << error.what();
    }
    if (loaded) {
        setLoadedFromBackend(true);
        co_await keepLoadedSettings(businessId, loadedAt);
        co_return;
    }
    // Without the backend's copy the form shows what this device last stored
    // for the business, and saving stays off: placeholders saved from here
    // would replace the store's real profile.
    co_await readLocalSettings(true);
    if (m_opened)
        _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                  QStringLiteral("Could not load settings from the server."));
}

QCoro::Task<> BusinessSettingsController::keepLoadedSettings(QString businessId, std::optional<QDateTime> updatedAt)
{
    // The counter sells offline on the settings stored here; the loaded copy
    // is stored unless this device holds a change of them still to be sent,
    // which is newer than what the backend answered.
    auto *db = Services::find<AppDatabase>();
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
        qCDebug(lcSettings).noquote() << "Error storing the loaded settings:" << error.what();
    }
}

void BusinessSettingsController::applySettings(const QVariantMap &map)
{
    // Every value is read before any is shown, so a reply with one value of
    // the wrong kind changes nothing.
    const QScopedValueRollback filling(m_filling, true);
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
    if (!vatValue.isUndefined() && !vatValue.isNull()) {
        if (!vatValue.isDouble())
            throw std::runtime_error("\"vat_percentage\" is not a number");
        vat = vatValue.toDouble();
    }
    texts[kVat] = rateText(vat);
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
    restoreDraft();
}

QCoro::Task<> BusinessSettingsController::readLocalSettings(bool fillForm)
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
            qCDebug(lcSettings).noquote() << "Error reading the local settings:" << error.what();
        }
    }
    if (!fillForm) {
        // Until the backend answers, the currency is this business's stored one.
        if (row && row->defaultCurrency && !row->defaultCurrency->isEmpty() && !m_currencyChosen
            && !m_loadedFromBackend) {
            m_defaultCurrency = *row->defaultCurrency;
            Q_EMIT defaultCurrencyChanged();
            Q_EMIT currencyIndexChanged();
        }
        co_return;
    }
    const QScopedValueRollback filling(m_filling, true);
    QVariantMap texts;
    for (const QString &name : fieldNames())
        texts[name] = QString();
    if (row) {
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

void BusinessSettingsController::_loadDefaults()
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

std::optional<BusinessSettingsController::Problem> BusinessSettingsController::validationProblem() const
{
    if (field(kName).trimmed().isEmpty())
        return Problem{kName, QStringLiteral("Business Name cannot be empty")};
    const QString subdomain = field(kSubdomain).trimmed().toLower();
    if (subdomain.isEmpty())
        return Problem{kSubdomain, QStringLiteral("Subdomain cannot be empty")};
    static const QRegularExpression slug(QStringLiteral("^[a-zA-Z0-9-]+$"));
    if (!slug.match(subdomain).hasMatch())
        return Problem{kSubdomain, QStringLiteral("Subdomain must be alphanumeric and can contain hyphens.")};
    const double vat = decimalOr(field(kVat), -1);
    if (vat < 0)
        return Problem{kVat, QStringLiteral("VAT percentage must be a non-negative number.")};
    // The backend refuses a rate above 100; queued offline, such a save
    // would only be refused later.
    if (vat > 100)
        return Problem{kVat, QStringLiteral("VAT percentage cannot be more than 100.")};
    if (decimalOr(field(kLabelWidth), -1) <= 0)
        return Problem{kLabelWidth, QStringLiteral("Label dimensions must be positive numbers.")};
    if (decimalOr(field(kLabelHeight), -1) <= 0)
        return Problem{kLabelHeight, QStringLiteral("Label dimensions must be positive numbers.")};
    return std::nullopt;
}

QString BusinessSettingsController::validationError() const
{
    const auto problem = validationProblem();
    return problem ? problem->message : QString();
}

Payload BusinessSettingsController::settingsBody() const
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
    body.set(QStringLiteral("vat_percentage"), decimalOr(field(kVat), -1));
    body.set(QStringLiteral("label_width_mm"), decimalOr(field(kLabelWidth), -1));
    body.set(QStringLiteral("label_height_mm"), decimalOr(field(kLabelHeight), -1));
    body.set(QStringLiteral("label_show_price"), m_labelShowPrice);
    body.set(QStringLiteral("label_show_name"), m_labelShowName);
    body.set(QStringLiteral("label_print_type"), m_labelPrintType);
    body.set(QStringLiteral("enable_vouchers"), m_enableVouchers);
    body.set(QStringLiteral("voucher_profit_spend_amount"), decimalOr(field(kVoucherSpend), 0));
    body.set(QStringLiteral("voucher_reward_amount"), decimalOr(field(kVoucherReward), 0));
    body.set(QStringLiteral("voucher_max_usage_percentage"), decimalOr(field(kVoucherMax), 100));
    body.set(QStringLiteral("operating_hours"), trimmed(kHours));
    body.set(QStringLiteral("address"), trimmed(kAddress));
    body.set(QStringLiteral("phone"), trimmed(kPhone));
    body.set(QStringLiteral("email"), trimmed(kEmail));
    body.set(QStringLiteral("social_links"), QJsonObject{{QStringLiteral("facebook"), trimmed(kFacebook)},
                                                         {QStringLiteral("instagram"), trimmed(kInstagram)},
                                                         {QStringLiteral("twitter"), trimmed(kTwitter)},
                                                         {QStringLiteral("linkedin"), trimmed(kLinkedin)}});
    return body;
}

QCoro::Task<> BusinessSettingsController::writeLocalSettings(const Payload &body, const QString &businessId,
                                                              std::optional<QDateTime> updatedAt)
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        throw std::runtime_error("No local database");
    const auto text = [&](const char *key) { return body.value(QLatin1String(key)).toString(); };
    const auto real = [&](const char *key) { return std::optional<double>(body.value(QLatin1String(key)).toDouble()); };
    const auto flag = [&](const char *key) { return std::optional<bool>(body.value(QLatin1String(key)).toBool()); };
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
    if (updatedAt)
        row.updatedAt = std::optional<QDateTime>(*updatedAt);
    co_await db->insertOnConflictUpdate(db->businessSettings(), row);
}

void BusinessSettingsController::save()
{
    if (!canSave())
        return;
    runOnce(QStringLiteral("saveSettings"), [&] { return [](BusinessSettingsController *self) -> QCoro::Task<> { co_await self->saveSettings(); }(this); });
}

QCoro::Task<bool> BusinessSettingsController::saveSettings()
{
    const auto problem = validationProblem();
    const QVariantMap errors = problem ? QVariantMap{{problem->field, problem->message}} : QVariantMap{};
    if (errors != m_fieldErrors) {
        m_fieldErrors = errors;
        Q_EMIT fieldErrorsChanged();
    }
    if (problem) {
        _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Validation Error"), problem->message);
        co_return false;
    }
    BusyScope saving = holdBusy(&BusinessSettingsController::setSaving);
    const Payload body = settingsBody();
    const QString businessId = SessionManager::getBusinessId();
    const double vat = body.value(QStringLiteral("vat_percentage")).toDouble();
    // Edits made while the save runs are not in it and stay unsaved.
    const QVariantMap sentEdits = m_draft;
    const auto forgetSent = [this, sentEdits] {
        for (auto it = sentEdits.cbegin(); it != sentEdits.cend(); ++it)
            if (m_draft.value(it.key()) == it.value())
                m_draft.remove(it.key());
        keepDraft();
    };
    try {
        const QJsonObject reply = co_await guarded(BusinessApi::updateSettings(body));
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
            const QString message = reply.value(QStringLiteral("message")).toString();
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          message.isEmpty() ? QStringLiteral("Failed to update remote settings.") : message);
            co_return false;
        }
        co_await guarded(writeLocalSettings(body, businessId, localNow()));
        setVatPercentage(vat);
        setLoadedFromBackend(true);
        forgetSent();
        _showSnackbar(int(ToastHelper::Kind::Success), QStringLiteral("Success"),
                      QStringLiteral("Settings updated successfully."));
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Saving the settings online failed:" << error.what();
    }
    // Not sent: kept here and queued for the push.
    co_await guarded(writeLocalSettings(body, businessId, localNow()));
    co_await guarded(repository().enqueueSync(body, businessId));
    setVatPercentage(vat);
    forgetSent();
    _showSnackbar(int(ToastHelper::Kind::Info), QStringLiteral("Offline mode"),
                  QStringLiteral("Working offline. Settings queued for sync."));
    co_return true;
}

// ---- printers ---------------------------------------------------------------

void BusinessSettingsController::_loadPrinters()
{
    m_printers = PrinterSettingsService::getAvailablePrinters();
    Q_EMIT printersChanged();
    try {
        if (const auto chosen = PrinterSettingsService::getDefaultPrinter()) {
            m_selectedPrinterName = chosen->name;
            Q_EMIT selectedPrinterNameChanged();
        }
    } catch (const std::exception &error) {
        // Unreadable preferences: no printer shows as chosen.
        qCDebug(lcSettings).noquote() << "Reading the default printer failed:" << error.what();
    }
}

QVariantList BusinessSettingsController::printerItems() const
{
    QVariantList items;
    for (const PrinterInfo &printer : m_printers)
        items << QVariantMap{{QStringLiteral("name"), printer.name}, {QStringLiteral("url"), printer.url}};
    return items;
}

int BusinessSettingsController::selectedPrinterIndex() const
{
    if (!m_selectedPrinterName)
        return -1;
    for (int i = 0; i < m_printers.size(); ++i) {
        if (m_printers.at(i).name == *m_selectedPrinterName)
            return i;
    }
    return -1;
}

void BusinessSettingsController::saveDefaultPrinter(const PrinterInfo &printer)
{
    PrinterSettingsService::saveDefaultPrinter(printer);
    m_selectedPrinterName = printer.name;
    Q_EMIT selectedPrinterNameChanged();
    showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Printer Saved"),
                       QStringLiteral("Default POS printer set to ") + printer.name);
}

void BusinessSettingsController::clearDefaultPrinter()
{
    PrinterSettingsService::clearDefaultPrinter();
    m_selectedPrinterName.reset();
    Q_EMIT selectedPrinterNameChanged();
    showBusinessNotice(ToastHelper::Kind::Plain, QStringLiteral("Printer Cleared"),
                       QStringLiteral("Default POS printer cleared."));
}

void BusinessSettingsController::choosePrinter(int index)
{
    if (index >= 0 && index < m_printers.size())
        saveDefaultPrinter(m_printers.at(index));
}

void BusinessSettingsController::clearPrinter()
{
    clearDefaultPrinter();
}

// ---- identity verification ----------------------------------------------

QCoro::Task<> BusinessSettingsController::fetchKycStatus()
{
    try {
        const QVariantMap reply = co_await guarded(KycApi::getKycStatus());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success"))
            co_return;
        const QVariant status = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("kyc_status"));
        setKycStatus(status.isValid() && !status.isNull() ? status.toString() : QStringLiteral("UNVERIFIED"));
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error fetching kyc status:" << error.what();
    }
}

void BusinessSettingsController::startVerification()
{
    // The verification takes a fee: one request per press.
    runOnce(QStringLiteral("startVerification"), [this] { return initiateKyc(); });
}

QCoro::Task<> BusinessSettingsController::initiateKyc()
{
    try {
        const QVariantMap reply = co_await guarded(KycApi::initiateVerification());
        if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          messageOr(reply, QStringLiteral("Failed to initiate KYC")));
            co_return;
        }
        const QVariant address = reply.value(QStringLiteral("data")).toMap().value(QStringLiteral("url"));
        if (!address.isValid() || address.isNull())
            co_return;
        const QUrl url(address.toString());
        // Only a web page is handed on: a file or script address from the
        // backend must not reach the system's handlers.
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
            || url.host().isEmpty()) {
            qCInfo(lcSettings) << "The verification address is not a web address; not opened";
            co_return;
        }
        auto *launcher = Platform::find<UrlLauncher>();
        if (launcher && co_await guarded(launcher->canLaunch(url)))
            co_await guarded(launcher->launch(url));
    } catch (const std::exception &) {
        _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                      QStringLiteral("An error occurred while initiating KYC"));
    }
}

// ---- manual sync -----------------------------------------------------------

void BusinessSettingsController::sync()
{
    launch(syncNow(), QStringLiteral("Syncing by hand"));
}

QCoro::Task<> BusinessSettingsController::syncNow()
{
    // One run at a time: a second press would push the same queue again.
    if (m_syncRunning)
        co_return;
    m_syncRunning = true;
    BusyScope running([self = QPointer<BusinessSettingsController>(this)](bool on) {
        if (self && !on)
            self->m_syncRunning = false;
    });
    BusyScope saving = holdBusy(&BusinessSettingsController::setSaving);
    auto *engine = Services::find<SyncEngineService>();
    if (!engine) {
        _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"), QStringLiteral("Sync service not available."));
        co_return;
    }
    try {
        _showSnackbar(int(ToastHelper::Kind::Info), QStringLiteral("Syncing"), QStringLiteral("Syncing data with server..."));
        const bool pushed = co_await guarded(engine->processSyncQueue());
        const bool pulled = co_await guarded(engine->syncFromRemote(true));
        if (!pushed) {
            QVariantList failures;
            QSet<QString> listed;
            const auto key = [](const QString &table, const QString &action, const QString &recordId) {
                return table + u'\n' + action + u'\n' + recordId;
            };
            for (const SyncFailureItem &failure : engine->failures()) {
                failures << QVariantMap{{QStringLiteral("title"), failure.readableTitle()},
                                        {QStringLiteral("reason"), QStringLiteral("Reason: ") + failure.error}};
                listed.insert(key(failure.table, failure.action, failure.recordId));
            }
            // The changes refused by earlier passes (set aside since) are
            // listed too, each with the server's reason.
            AppDatabase *db = engine->database();
            const QList<LocalSyncQueueItem> rows = co_await guarded(db->get(db->syncQueue().inQueueOrder()));
            const QHash<qint64, SyncQueueOwners::Owner> owners = co_await guarded(SyncQueueOwners::all(*db));
            for (const LocalSyncQueueItem &row : rows) {
                const auto owner = owners.find(row.id);
                if (owner == owners.end() || !owner->isSetAside()
                    || owner->businessId.value_or(SessionManager::getBusinessId()) != SessionManager::getBusinessId()
                    || listed.contains(key(row.targetTable, row.action, row.recordId)))
                    continue;
                const SyncFailureItem item{row.targetTable, row.action, row.recordId,
                                           owner->setAsideReason.value_or(QString()),
                                           QJsonDocument::fromJson(row.payload.toUtf8()).object().toVariantMap()};
                failures << QVariantMap{{QStringLiteral("title"), item.readableTitle()},
                                        {QStringLiteral("reason"), QStringLiteral("Reason: ") + item.error}};
            }
            const SyncEngineService::QueueCounts counts = co_await guarded(SyncEngineService::countQueue(
                    db, SessionManager::getBusinessId(), SessionManager::getUserId()));
            if (failures.isEmpty() && counts.needAttention == 0) {
                _showSnackbar(int(ToastHelper::Kind::Info), QStringLiteral("Sync Alert"),
                              QStringLiteral("Some offline changes could not be pushed to the server. Will retry later."));
            } else {
                m_syncFailures = failures;
                m_syncNeedAttention = counts.needAttention;
                Q_EMIT syncFailuresChanged();
            }
            co_return;
        }
        if (!pulled) {
            // The queue went out but the backend's changes did not all arrive:
            // that is no completed sync.
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Sync Failed"),
                          QStringLiteral("Failed to sync with server: ") + engine->lastPullError());
            co_return;
        }
        _showSnackbar(int(ToastHelper::Kind::Success), QStringLiteral("Success"),
                      QStringLiteral("Sync completed successfully."));
        co_await fetchStaff();
        co_await fetchLocations();
    } catch (const std::exception &error) {
        _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Sync Failed"),
                      QStringLiteral("Failed to sync with server: ") + QString::fromUtf8(error.what()));
    }
}

void BusinessSettingsController::dismissSyncFailures()
{
    if (m_syncFailures.isEmpty() && m_syncNeedAttention == 0)
        return;
    m_syncFailures.clear();
    m_syncNeedAttention = 0;
    Q_EMIT syncFailuresChanged();
}

QString BusinessSettingsController::syncNeedAttentionText() const
{
    if (m_syncNeedAttention <= 0)
        return {};
    return m_syncNeedAttention == 1
            ? QStringLiteral("1 change was refused by the server and needs attention: retry it or discard it.")
            : QStringLiteral("%1 changes were refused by the server and need attention: retry or discard them.")
                      .arg(m_syncNeedAttention);
}

void BusinessSettingsController::openNeedsAttention()
{
    dismissSyncFailures();
    Navigator::instance().push(QString::fromLatin1(SyncRoutes::needsAttention));
}

QCoro::Task<> BusinessSettingsController::forcedPull()
{
    // After a change the backend took: a pull that was already running may
    // have read before it, and would leave the new record missing here.
    if (auto *engine = Services::find<SyncEngineService>())
        co_await guarded(engine->syncFromRemoteAfterChange());
}

BusinessSettingsController::Outcome BusinessSettingsController::outcomeOf(int status, std::initializer_list<int> accepted)
{
    if (std::find(accepted.begin(), accepted.end(), status) != accepted.end())
        return Outcome::Accepted;
    // A server error may pass later; anything else the backend answered
    // (a 4xx, a redirect, an unexpected 2xx) would be refused again and, once
    // queued, hold back every change behind it.
    if (status >= 500)
        return Outcome::KeepLocally;
    return Outcome::Refused;
}

// ---- staff -----------------------------------------------------------------

const QStringList &BusinessSettingsController::permissionKeys()
{
    static const QStringList keys{QStringLiteral("pos"),   QStringLiteral("inventory"), QStringLiteral("suppliers"),
                                  QStringLiteral("sales"), QStringLiteral("salesrep"),  QStringLiteral("quotes"),
                                  QStringLiteral("settings")};
    return keys;
}

QStringList BusinessSettingsController::rolePreset(const QString &role)
{
    if (role == StaffRole::admin)
        return permissionKeys();
    if (role == StaffRole::cashier)
        return {QStringLiteral("pos"), QStringLiteral("quotes")};
    if (role == StaffRole::inventoryManager)
        return {QStringLiteral("inventory"), QStringLiteral("suppliers")};
    if (role == QLatin1String("SALES_REP"))
        return {QStringLiteral("salesrep"), QStringLiteral("quotes")};
    return {};
}

QStringList BusinessSettingsController::decodePermissions(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return {};
    QStringList keys;
    for (const QJsonValue &value : document.array())
        keys << (value.isString() ? value.toString() : value.toVariant().toString());
    return keys;
}

QVariantMap BusinessSettingsController::staffCard(const LocalStaff &row)
{
    const QString name = row.userName.value_or(QString());
    const QString email = row.userEmail.value_or(QString());
    QString inviteLabel = QStringLiteral("Invite: Pending");
    QString inviteTone = QStringLiteral("warning");
    if (row.inviteStatus == QLatin1String("ACCEPTED")) {
        inviteLabel = QStringLiteral("Invite: Accepted");
        inviteTone = QStringLiteral("success");
    } else if (row.inviteStatus == QLatin1String("REJECTED")) {
        inviteLabel = QStringLiteral("Invite: Rejected");
        inviteTone = QStringLiteral("error");
    }
    QString accountLabel = QStringLiteral("Active");
    QString accountTone = QStringLiteral("info");
    if (!row.isActive) {
        const bool invited = row.inviteStatus == QLatin1String("PENDING") || row.inviteStatus == QLatin1String("REJECTED");
        accountLabel = invited ? QStringLiteral("Inactive") : QStringLiteral("Suspended");
        accountTone = invited ? QStringLiteral("muted") : QStringLiteral("error");
    }
    QStringList chips;
    for (const QString &key : decodePermissions(row.permissions))
        chips << key.toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
    return {{QStringLiteral("id"), row.id},
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Staff Member") : name},
            {QStringLiteral("rawName"), name},
            {QStringLiteral("initial"), name.isEmpty() ? QStringLiteral("S") : name.left(1).toUpper()},
            {QStringLiteral("email"), email.isEmpty() ? QStringLiteral("No email") : email},
            {QStringLiteral("rawEmail"), email},
            {QStringLiteral("phone"), row.userPhone.value_or(QString())},
            {QStringLiteral("roleLabel"), RoleLabel::of(row.role)},
            {QStringLiteral("roleColor"), RoleLabel::colorOf(row.role)},
            {QStringLiteral("inviteLabel"), inviteLabel},
            {QStringLiteral("inviteTone"), inviteTone},
            {QStringLiteral("accountLabel"), accountLabel},
            {QStringLiteral("accountTone"), accountTone},
            {QStringLiteral("canResend"),
             row.inviteStatus == QLatin1String("PENDING") || row.inviteStatus == QLatin1String("REJECTED")},
            {QStringLiteral("permissionChips"), chips}};
}

QList<LocalStaff> BusinessSettingsController::staffMembers() const
{
    return m_staffRows;
}

void BusinessSettingsController::showStaff(const QList<LocalStaff> &rows)
{
    m_staffRows = rows;
    QList<QVariantMap> cards;
    for (const LocalStaff &row : rows)
        cards << staffCard(row);
    follow(*m_staffModel, cards);
}

QCoro::Task<> BusinessSettingsController::reloadStaffRows()
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        co_return;
    const QList<LocalStaff> rows = co_await guarded(db->get(db->staff().ofBusiness(SessionManager::getBusinessId())));
    showStaff(rows);
}

QCoro::Task<> BusinessSettingsController::fetchStaff()
{
    try {
        co_await reloadStaffRows();
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error fetching staff:" << error.what();
    }
}

QCoro::Task<bool> BusinessSettingsController::addStaffMember(QString email, QStringList permissions, QString role)
{
    const QString businessId = SessionManager::getBusinessId();
    const QString placeholderUser = newUuid();
    try {
        const TeamReply reply = co_await guarded(TeamApi::inviteStaff(email, role, permissions));
        switch (outcomeOf(reply.statusCode, {200, 201})) {
        case Outcome::Accepted:
            // The new membership arrives with the pull; nothing is stored here.
            co_await forcedPull();
            co_await fetchStaff();
            co_return true;
        case Outcome::Refused:
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          reply.messageOr(QStringLiteral("Failed to add staff member.")));
            co_return false;
        case Outcome::KeepLocally:
            break;
        }
    } catch (const NetworkError &error) {
        qCDebug(lcSettings).noquote() << "The invitation could not be sent; kept for the push:" << error.what();
    }
    try {
        StaffCompanion row;
        row.id = QString();
        row.userId = placeholderUser;
        row.businessId = businessId;
        row.role = role;
        row.permissions = permissionsText(permissions);
        row.userName = std::optional<QString>();
        row.userEmail = std::optional<QString>(email);
        row.userPhone = std::optional<QString>();
        row.isActive = false;
        co_await guarded(repository().createStaff(row));
        co_await fetchStaff();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error adding staff locally:" << error.what();
        co_return false;
    }
}

QCoro::Task<bool> BusinessSettingsController::updateStaffMember(QString id, bool active, QStringList permissions,
                                                                QString role)
{
    try {
        StaffCompanion changes;
        changes.role = role;
        changes.permissions = permissionsText(permissions);
        changes.isActive = active;
        co_await guarded(repository().updateStaff(id, changes));
        co_await fetchStaff();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error updating staff:" << error.what();
        co_return false;
    }
}

QCoro::Task<bool> BusinessSettingsController::removeStaffMember(QString id)
{
    try {
        co_await guarded(repository().deleteStaff(id));
        co_await fetchStaff();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error removing staff:" << error.what();
        co_return false;
    }
}

void BusinessSettingsController::resend(const QString &email)
{
    runOnce(QStringLiteral("resendInvite"), [&] { return resendInvite(email); });
}

QCoro::Task<> BusinessSettingsController::resendInvite(QString email)
{
    try {
        const TeamReply reply = co_await guarded(TeamApi::resendInvite(email));
        if (reply.statusCode == 200)
            _showSnackbar(int(ToastHelper::Kind::Success), QStringLiteral("Success"),
                          QStringLiteral("Invite resent successfully."));
        else
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          QStringLiteral("Failed to resend invite: ") + reply.bodyText);
        co_return;
    } catch (const NetworkError &) {
    }
    if (!Services::find<SyncEngineService>())
        co_return;
    try {
        // Queued as it is, without a push of its own: it goes with the next one.
        co_await guarded(repository().writeQueueRowOnly(QStringLiteral("staff/resend"), QStringLiteral("INSERT"),
                                                        newUuid(), Payload{{QStringLiteral("user_email"), email}}));
        _showSnackbar(int(ToastHelper::Kind::Info), QStringLiteral("Offline"),
                      QStringLiteral("Resend invite queued and will be sent when network is restored."));
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error resending invite:" << error.what();
    }
}

void BusinessSettingsController::openStaffForm(const QString &staffId)
{
    delete m_staffForm.data();
    const LocalStaff *row = nullptr;
    for (const LocalStaff &member : m_staffRows) {
        if (member.id == staffId)
            row = &member;
    }
    m_staffForm = (staffId.isEmpty() || row) ? new StaffForm(this, row) : nullptr;
    Q_EMIT staffFormChanged();
}

void BusinessSettingsController::closeStaffForm()
{
    if (!m_staffForm)
        return;
    m_staffForm->deleteLater();
    m_staffForm = nullptr;
    Q_EMIT staffFormChanged();
}

void BusinessSettingsController::confirmRemoveStaff(const QString &staffId)
{
    runOnce(QStringLiteral("removeStaff"), [&] { return removeConfirmedStaff(staffId); });
}

QCoro::Task<> BusinessSettingsController::removeConfirmedStaff(QString id)
{
    if (co_await removeStaffMember(id)) {
        Q_EMIT staffRemoved();
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                           QStringLiteral("Staff member removed successfully"));
    }
}

// ---- branches --------------------------------------------------------------

bool BusinessSettingsController::isMainBranch(const QVariantMap &record)
{
    return record.value(QStringLiteral("is_primary")).toBool() || record.value(QStringLiteral("is_default")).toBool();
}

QString BusinessSettingsController::geographyLine(const QVariantMap &record)
{
    QStringList parts;
    for (const char *key : {"city", "state", "country"}) {
        const QVariant value = record.value(QLatin1String(key));
        if (value.isNull() || !value.isValid())
            continue;
        const QString text = value.toString().trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

QVariantMap BusinessSettingsController::locationCard(const LocalLocation &row) const
{
    const QVariantMap remote = m_remoteLocations.value(row.id).toMap();
    return {{QStringLiteral("id"), row.id},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("address"), row.address.value_or(QString())},
            {QStringLiteral("phone"), row.phone.value_or(QString())},
            {QStringLiteral("isMain"), isMainBranch(remote)},
            {QStringLiteral("geography"), geographyLine(remote)}};
}

QList<LocalLocation> BusinessSettingsController::locations() const
{
    return m_locationRows;
}

void BusinessSettingsController::showLocations(const QList<LocalLocation> &rows)
{
    m_locationRows = rows;
    QList<QVariantMap> cards;
    for (const LocalLocation &row : rows)
        cards << locationCard(row);
    follow(*m_locationModel, cards);
}

QCoro::Task<> BusinessSettingsController::reloadLocationRows()
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        co_return;
    const QList<LocalLocation> rows
            = co_await guarded(db->get(db->locations().ofBusiness(SessionManager::getBusinessId())));
    showLocations(rows);
}

QCoro::Task<> BusinessSettingsController::fetchLocations()
{
    try {
        const TeamReply reply = co_await guarded(TeamApi::getLocations());
        const QVariant data = reply.map.value(QStringLiteral("data"));
        if (reply.statusCode == 200 && reply.map.value(QStringLiteral("status")).toString() == QLatin1String("success")
            && data.typeId() == QMetaType::QVariantList) {
            QVariantMap records;
            for (const QVariant &entry : data.toList()) {
                if (entry.typeId() != QMetaType::QVariantMap)
                    continue;
                const QVariantMap record = entry.toMap();
                const QVariant id = record.value(QStringLiteral("id"));
                if (!id.isValid() || id.isNull())
                    continue;
                QString key = id.toString();
                if (id.typeId() == QMetaType::Double && std::floor(id.toDouble()) == id.toDouble())
                    key = QString::number(qint64(id.toDouble()));
                records.insert(key, record);
            }
            m_remoteLocations = records;
            Q_EMIT remoteLocationsChanged();
        }
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "The branch records could not be loaded:" << error.what();
    }
    try {
        co_await reloadLocationRows();
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error fetching locations:" << error.what();
    }
}

OrderedJson BusinessSettingsController::locationBody(const std::optional<QString> &businessId, const QString &name,
                                                     const QString &address, const QString &phone, bool isPrimary,
                                                     const LocationExtras &extras)
{
    OrderedJson body;
    if (businessId)
        body.add(QStringLiteral("business_id"), *businessId);
    body.add(QStringLiteral("name"), name.trimmed());
    body.add(QStringLiteral("address"), address.trimmed());
    body.add(QStringLiteral("phone"), phone.trimmed());
    body.add(QStringLiteral("is_primary"), isPrimary);
    body.add(QStringLiteral("is_default"), isPrimary);
    if (extras.countryId)
        body.add(QStringLiteral("country_id"), *extras.countryId);
    if (extras.stateId)
        body.add(QStringLiteral("state_id"), *extras.stateId);
    if (extras.cityId)
        body.add(QStringLiteral("city_id"), *extras.cityId);
    if (extras.latitude)
        body.add(QStringLiteral("latitude"), *extras.latitude);
    if (extras.longitude)
        body.add(QStringLiteral("longitude"), *extras.longitude);
    return body;
}

QCoro::Task<bool> BusinessSettingsController::addLocationDetails(QString name, QString address, QString phone,
                                                                 bool isPrimary, std::optional<qint64> countryId,
                                                                 std::optional<qint64> stateId,
                                                                 std::optional<qint64> cityId,
                                                                 std::optional<double> latitude,
                                                                 std::optional<double> longitude)
{
    const QString businessId = SessionManager::getBusinessId();
    const LocationExtras extras{countryId, stateId, cityId, latitude, longitude, isPrimary};
    if (!knownOffline()) try {
        const TeamReply reply = co_await guarded(
                TeamApi::createLocation(locationBody(businessId, name, address, phone, isPrimary, extras)));
        switch (outcomeOf(reply.statusCode, {200, 201})) {
        case Outcome::Accepted:
            co_await forcedPull();
            co_await fetchLocations();
            co_return true;
        case Outcome::Refused:
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          reply.messageOr(QStringLiteral("Failed to save location.")));
            co_return false;
        case Outcome::KeepLocally:
            break;
        }
    } catch (const NetworkError &error) {
        qCDebug(lcSettings).noquote() << "The branch could not be sent; kept for the push:" << error.what();
    }
    try {
        LocationsCompanion row;
        row.id = QString();
        row.businessId = businessId;
        row.name = name.trimmed();
        row.address = std::optional<QString>(address.trimmed());
        row.phone = std::optional<QString>(phone.trimmed());
        co_await guarded(repository().createLocation(row, extras));
        co_await fetchLocations();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error adding location:" << error.what();
        co_return false;
    }
}

QCoro::Task<bool> BusinessSettingsController::updateLocationDetails(QString id, QString name, QString address,
                                                                    QString phone, bool isPrimary,
                                                                    std::optional<qint64> countryId,
                                                                    std::optional<qint64> stateId,
                                                                    std::optional<qint64> cityId,
                                                                    std::optional<double> latitude,
                                                                    std::optional<double> longitude)
{
    const LocationExtras extras{countryId, stateId, cityId, latitude, longitude, isPrimary};
    // A branch whose creation is still queued is unknown to the backend: the
    // change goes into the queued creation.
    try {
        LocationsCompanion changes;
        changes.name = name.trimmed();
        changes.address = std::optional<QString>(address.trimmed());
        changes.phone = std::optional<QString>(phone.trimmed());
        switch (co_await guarded(repository().updateQueuedLocation(id, changes, extras))) {
        case LocalRepository::QueuedCreation::Applied:
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::SentByPush:
            // Being created by the running push: the change is queued behind it.
            co_await guarded(repository().updateLocation(id, changes, extras));
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::NotQueued:
            break;
        }
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error updating location:" << error.what();
        co_return false;
    }
    if (!knownOffline()) try {
        const TeamReply reply = co_await guarded(
                TeamApi::updateLocation(id, locationBody(std::nullopt, name, address, phone, isPrimary, extras)));
        switch (outcomeOf(reply.statusCode, {200})) {
        case Outcome::Accepted:
            co_await forcedPull();
            co_await fetchLocations();
            co_return true;
        case Outcome::Refused:
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          reply.messageOr(QStringLiteral("Failed to save location.")));
            co_return false;
        case Outcome::KeepLocally:
            break;
        }
    } catch (const NetworkError &error) {
        qCDebug(lcSettings).noquote() << "The branch change could not be sent; kept for the push:" << error.what();
    }
    try {
        LocationsCompanion changes;
        changes.name = name.trimmed();
        changes.address = std::optional<QString>(address.trimmed());
        changes.phone = std::optional<QString>(phone.trimmed());
        co_await guarded(repository().updateLocation(id, changes, extras));
        co_await fetchLocations();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error updating location:" << error.what();
        co_return false;
    }
}

QCoro::Task<> BusinessSettingsController::softDeleteLocationLocally(QString id)
{
    auto *db = Services::find<AppDatabase>();
    if (!db)
        throw std::runtime_error("No local database");
    const LocationsTable &t = db->locations();
    LocationsCompanion changes;
    changes.deletedAt = std::optional<QDateTime>(localNow());
    co_await guarded(db->update(t, changes, t.id == id));
}

QCoro::Task<bool> BusinessSettingsController::removeLocationDetails(QString id)
{
    // A branch whose creation is still queued never reached the backend:
    // dropping the creation removes it. One a running push has already sent
    // takes the usual way, and its queued removal follows that push.
    try {
        switch (co_await guarded(repository().removeQueuedLocation(id))) {
        case LocalRepository::QueuedCreation::Applied:
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::SentByPush:
            co_await guarded(repository().deleteLocation(id));
            co_await fetchLocations();
            co_return true;
        case LocalRepository::QueuedCreation::NotQueued:
            break;
        }
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error removing location:" << error.what();
        co_return false;
    }
    bool queue = knownOffline();
    if (!queue) try {
        const TeamReply reply = co_await guarded(TeamApi::deleteLocation(id));
        if (reply.statusCode == 200 || reply.statusCode == 404) {
            // Gone at the backend (or never there): removed here without a
            // queued DELETE, which would only be sent again for nothing.
            co_await softDeleteLocationLocally(id);
            if (reply.statusCode == 200)
                co_await forcedPull();
            co_await fetchLocations();
            co_return true;
        }
        if (outcomeOf(reply.statusCode, {}) == Outcome::Refused) {
            _showSnackbar(int(ToastHelper::Kind::Error), QStringLiteral("Error"),
                          reply.messageOr(QStringLiteral("Failed to remove location.")));
            co_return false;
        }
        queue = true;
    } catch (const NetworkError &error) {
        qCDebug(lcSettings).noquote() << "The branch removal could not be sent; kept for the push:" << error.what();
        queue = true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error removing location:" << error.what();
        co_return false;
    }
    Q_ASSERT(queue);
    try {
        co_await guarded(repository().deleteLocation(id));
        co_await fetchLocations();
        co_return true;
    } catch (const std::exception &error) {
        qCDebug(lcSettings).noquote() << "Error removing location:" << error.what();
        co_return false;
    }
}

void BusinessSettingsController::openLocationForm(const QString &locationId)
{
    delete m_locationForm.data();
    const LocalLocation *row = nullptr;
    for (const LocalLocation &place : m_locationRows) {
        if (place.id == locationId)
            row = &place;
    }
    if (!locationId.isEmpty() && !row) {
        m_locationForm = nullptr;
        Q_EMIT locationFormChanged();
        return;
    }
    auto *form = new LocationForm(this, row, row ? m_remoteLocations.value(row->id).toMap() : QVariantMap());
    m_locationForm = form;
    Q_EMIT locationFormChanged();
    // Its lookups apply only while it is the open form: started once it is.
    form->start();
}

void BusinessSettingsController::closeLocationForm()
{
    if (!m_locationForm)
        return;
    m_locationForm->deleteLater();
    m_locationForm = nullptr;
    Q_EMIT locationFormChanged();
}

void BusinessSettingsController::confirmRemoveLocation(const QString &locationId)
{
    runOnce(QStringLiteral("removeLocation"), [&] { return removeConfirmedLocation(locationId); });
}

QCoro::Task<> BusinessSettingsController::removeConfirmedLocation(QString id)
{
    if (co_await removeLocationDetails(id)) {
        Q_EMIT locationRemoved();
        showBusinessNotice(ToastHelper::Kind::Success, QStringLiteral("Success"),
                           QStringLiteral("Location removed successfully"));
    }
}
