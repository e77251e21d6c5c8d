#pragma once

#include "business/LocationForm.h"
#include "business/StaffForm.h"
#include "core/KeyedListModel.h"
#include "platform/Printing.h"
#include "ui/Controller.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QDateTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class LocalRepository;
class OrderedJson;
class Payload;
struct LocalLocation;
struct LocalStaff;
struct LocationExtras;
struct TeamReply;
namespace storage {
class QueryWatch;
}

// The business settings: the store profile and configuration, label and
// receipt printing, identity verification, staff, branches and the manual
// sync. The settings tab makes one per opening (so every opening loads
// afresh, for the business open at that time); other folders read the
// currency, VAT and voucher limit through BusinessSettingsSource, which
// follows the newest one.
//
// The edited texts live in `fields` under their field names
// ("nameController", "vatController", ...), set through setField.
class BusinessSettingsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    // The settings came from the backend at least once: only then may a save
    // send the form (a form filled from the local copy would overwrite the
    // store's real settings with blanks).
    Q_PROPERTY(bool loadedFromBackend READ loadedFromBackend NOTIFY loadedFromBackendChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    // Typed loosely for QML, which reads it by the field's name.
    Q_PROPERTY(QVariant fields READ fields NOTIFY fieldsChanged)
    // The message under a field that failed the last save's checks, by field
    // name; a field's message goes when the field is edited.
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)

    Q_PROPERTY(QString defaultCurrency READ defaultCurrency WRITE setDefaultCurrency NOTIFY defaultCurrencyChanged)
    Q_PROPERTY(QVariantList supportedCurrencies READ supportedCurrencies NOTIFY supportedCurrenciesChanged)
    // {"value", "label"} per supported currency, and the entry shown.
    Q_PROPERTY(QVariantList currencyItems READ currencyItems NOTIFY supportedCurrenciesChanged)
    Q_PROPERTY(int currencyIndex READ currencyIndex NOTIFY currencyIndexChanged)
    Q_PROPERTY(QString feeBearer READ feeBearer WRITE setFeeBearer NOTIFY feeBearerChanged)
    Q_PROPERTY(double vatPercentage READ vatPercentage NOTIFY vatPercentageChanged)
    Q_PROPERTY(bool labelShowPrice READ labelShowPrice WRITE setLabelShowPrice NOTIFY labelShowPriceChanged)
    Q_PROPERTY(bool labelShowName READ labelShowName WRITE setLabelShowName NOTIFY labelShowNameChanged)
    Q_PROPERTY(QString labelPrintType READ labelPrintType WRITE setLabelPrintType NOTIFY labelPrintTypeChanged)
    Q_PROPERTY(bool enableVouchers READ enableVouchers WRITE setEnableVouchers NOTIFY enableVouchersChanged)

    // {"name", "url"} per printer, as the system lists them.
    Q_PROPERTY(QVariantList printers READ printerItems NOTIFY printersChanged)
    Q_PROPERTY(QString selectedPrinterName READ selectedPrinterNameText NOTIFY selectedPrinterNameChanged)
    // The first printer whose name is the chosen one, or -1.
    Q_PROPERTY(int selectedPrinterIndex READ selectedPrinterIndex NOTIFY selectedPrinterNameChanged)

    Q_PROPERTY(QString kycStatus READ kycStatus NOTIFY kycStatusChanged)
    Q_PROPERTY(QString kycLabel READ kycLabel NOTIFY kycStatusChanged)
    // "success", "error" or "warning": the colour of the status.
    Q_PROPERTY(QString kycTone READ kycTone NOTIFY kycStatusChanged)

    Q_PROPERTY(KeyedListModel *staffMembers READ staffModel CONSTANT)
    Q_PROPERTY(KeyedListModel *locations READ locationModel CONSTANT)
    Q_PROPERTY(QVariantMap remoteLocations READ remoteLocations NOTIFY remoteLocationsChanged)

    // The refused changes of the last manual sync, while its dialog shows:
    // {"title", "reason"} each.
    Q_PROPERTY(QVariantList syncFailures READ syncFailures NOTIFY syncFailuresChanged)
    Q_PROPERTY(bool syncFailuresShown READ syncFailuresShown NOTIFY syncFailuresChanged)
    // How many of the business's changes were set aside for a person (shown
    // with the failures, leading to their list).
    Q_PROPERTY(int syncNeedAttention READ syncNeedAttention NOTIFY syncFailuresChanged)
    Q_PROPERTY(QString syncNeedAttentionText READ syncNeedAttentionText NOTIFY syncFailuresChanged)

    Q_PROPERTY(StaffForm *staffForm READ staffForm NOTIFY staffFormChanged)
    Q_PROPERTY(LocationForm *locationForm READ locationForm NOTIFY locationFormChanged)

public:
    explicit BusinessSettingsController(QObject *parent = nullptr);
    ~BusinessSettingsController() override;

    void init() override;
    void close() override;

    // The settings tab's controller: registers it (a controller already
    // registered keeps its place) and starts its loads.
    Q_INVOKABLE void open();
    // The tab is going: ends its flows and its registration.
    Q_INVOKABLE void leave();

    // Makes AppConfig::currencySymbol() and BusinessSettingsSource::obtain()
    // read the newest settings of the open business (start-up installs it).
    static void installCurrencySource();

    // The text fields, in the order of the form.
    static const QStringList &fieldNames();

    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving; }
    bool loadedFromBackend() const { return m_loadedFromBackend; }
    bool canSave() const { return m_loadedFromBackend && !m_isSaving && !m_isLoading; }
    QVariantMap fields() const { return m_fields; }
    QString field(const QString &name) const { return m_fields.value(name).toString(); }
    Q_INVOKABLE void setField(const QString &name, const QString &text);

    QString defaultCurrency() const { return m_defaultCurrency; }
    void setDefaultCurrency(const QString &code);
    QVariantList supportedCurrencies() const { return m_supportedCurrencies; }
    QVariantList currencyItems() const;
    int currencyIndex() const;
    QString feeBearer() const { return m_feeBearer; }
    void setFeeBearer(const QString &value);
    double vatPercentage() const { return m_vatPercentage; }
    bool labelShowPrice() const { return m_labelShowPrice; }
    void setLabelShowPrice(bool on);
    bool labelShowName() const { return m_labelShowName; }
    void setLabelShowName(bool on);
    QString labelPrintType() const { return m_labelPrintType; }
    void setLabelPrintType(const QString &value);
    bool enableVouchers() const { return m_enableVouchers; }
    void setEnableVouchers(bool on);

    QList<PrinterInfo> printers() const { return m_printers; }
    QVariantList printerItems() const;
    std::optional<QString> selectedPrinterName() const { return m_selectedPrinterName; }
    QString selectedPrinterNameText() const { return m_selectedPrinterName.value_or(QString()); }
    int selectedPrinterIndex() const;

    QString kycStatus() const { return m_kycStatus; }
    QString kycLabel() const;
    QString kycTone() const;

    KeyedListModel *staffModel() const { return m_staffModel; }
    KeyedListModel *locationModel() const { return m_locationModel; }
    QList<LocalStaff> staffMembers() const;
    QList<LocalLocation> locations() const;
    QVariantMap remoteLocations() const { return m_remoteLocations; }

    QVariantList syncFailures() const { return m_syncFailures; }
    bool syncFailuresShown() const { return !m_syncFailures.isEmpty() || m_syncNeedAttention > 0; }
    int syncNeedAttention() const { return m_syncNeedAttention; }
    QString syncNeedAttentionText() const;
    Q_INVOKABLE void dismissSyncFailures();
    // Closes the failure dialog and opens the list of changes that need attention.
    Q_INVOKABLE void openNeedsAttention();

    StaffForm *staffForm() const { return m_staffForm; }
    LocationForm *locationForm() const { return m_locationForm; }

    // The screen's actions; the outcome shows in the properties and notices.
    Q_INVOKABLE void save();
    Q_INVOKABLE void sync();
    Q_INVOKABLE void choosePrinter(int index);
    Q_INVOKABLE void clearPrinter();
    Q_INVOKABLE void startVerification();
    Q_INVOKABLE void resend(const QString &email);
    // Opens the add form (empty id) or the edit form of a member.
    Q_INVOKABLE void openStaffForm(const QString &staffId);
    Q_INVOKABLE void closeStaffForm();
    Q_INVOKABLE void openLocationForm(const QString &locationId);
    Q_INVOKABLE void closeLocationForm();
    // The remove confirmations: true when removed (the dialog closes).
    Q_INVOKABLE void confirmRemoveStaff(const QString &staffId);
    Q_INVOKABLE void confirmRemoveLocation(const QString &locationId);

    // The operations, awaitable.
    QCoro::Task<> fetchSupportedCurrencies();
    QCoro::Task<> fetchSettings();
    void _loadDefaults();
    QCoro::Task<bool> saveSettings();
    // The 22-key body of the current form (the texts trimmed, the subdomain
    // lower-cased). Assumes the form passed validation.
    Payload settingsBody() const;
    // The first validation failure's message, or an empty text.
    QString validationError() const;
    // The first validation failure: the field it belongs to and its message.
    struct Problem
    {
        QString field;
        QString message;
    };
    std::optional<Problem> validationProblem() const;
    QVariantMap fieldErrors() const { return m_fieldErrors; }

    void _loadPrinters();
    void saveDefaultPrinter(const PrinterInfo &printer);
    void clearDefaultPrinter();

    QCoro::Task<> fetchKycStatus();
    QCoro::Task<> initiateKyc();

    QCoro::Task<> syncNow();

    QCoro::Task<> fetchStaff();
    QCoro::Task<bool> addStaffMember(QString email, QStringList permissions, QString role);
    QCoro::Task<bool> updateStaffMember(QString id, bool active, QStringList permissions, QString role);
    QCoro::Task<bool> removeStaffMember(QString id);
    QCoro::Task<> resendInvite(QString email);

    QCoro::Task<> fetchLocations();
    QCoro::Task<bool> addLocationDetails(QString name, QString address, QString phone, bool isPrimary,
                                         std::optional<qint64> countryId, std::optional<qint64> stateId,
                                         std::optional<qint64> cityId, std::optional<double> latitude,
                                         std::optional<double> longitude);
    QCoro::Task<bool> updateLocationDetails(QString id, QString name, QString address, QString phone,
                                            bool isPrimary, std::optional<qint64> countryId,
                                            std::optional<qint64> stateId, std::optional<qint64> cityId,
                                            std::optional<double> latitude, std::optional<double> longitude);
    QCoro::Task<bool> removeLocationDetails(QString id);

    // The branch request body: "business_id" only when given, the flag twice,
    // ids and coordinates only when given.
    static OrderedJson locationBody(const std::optional<QString> &businessId, const QString &name,
                                    const QString &address, const QString &phone, bool isPrimary,
                                    const LocationExtras &extras);

    // The staff permission keys, in the order the dialogs offer them, and
    // each role's preset.
    static const QStringList &permissionKeys();
    static QStringList rolePreset(const QString &role);
    // A stored permissions text as keys; anything but a JSON array is none.
    static QStringList decodePermissions(const QString &text);
    // The card's fields of a staff row and of a branch row.
    static QVariantMap staffCard(const LocalStaff &row);
    QVariantMap locationCard(const LocalLocation &row) const;
    // The branch's geography line: city, state, country without blanks.
    static QString geographyLine(const QVariantMap &record);
    static bool isMainBranch(const QVariantMap &record);

    // How a reply of a change sent first is taken: accepted, refused by the
    // backend (its message shown, nothing stored), or to be kept and queued
    // (a server error: the same change may well be accepted later).
    enum class Outcome { Accepted, Refused, KeepLocally };
    static Outcome outcomeOf(int status, std::initializer_list<int> accepted);

    // Shows a notice of this screen (top, 3 s).
    static void _showSnackbar(int kind, const QString &title, const QString &message);

    LocalRepository &repository();

Q_SIGNALS:
    void isLoadingChanged();
    void isSavingChanged();
    void loadedFromBackendChanged();
    void canSaveChanged();
    void fieldsChanged();
    void fieldErrorsChanged();
    void defaultCurrencyChanged();
    void supportedCurrenciesChanged();
    void currencyIndexChanged();
    void feeBearerChanged();
    void vatPercentageChanged();
    void voucherMaxUsageTextChanged();
    void labelShowPriceChanged();
    void labelShowNameChanged();
    void labelPrintTypeChanged();
    void enableVouchersChanged();
    void printersChanged();
    void selectedPrinterNameChanged();
    void kycStatusChanged();
    void remoteLocationsChanged();
    void syncFailuresChanged();
    void staffFormChanged();
    void locationFormChanged();
    // A remove confirmation finished with its row removed.
    void staffRemoved();
    void locationRemoved();

private:
    void setLoading(bool on);
    void setSaving(bool on);
    void setLoadedFromBackend(bool on);
    void setVatPercentage(double value);
    void setKycStatus(const QString &status);
    void setFieldsQuietly(const QVariantMap &values);
    // The person's edits since the form was last filled or saved: field
    // names and the choices' property names, with their values. They outlive
    // the tab in the business home and are laid over every later filling.
    void noteEdit(const QString &key, const QVariant &value);
    void restoreDraft();
    void keepDraft();
    void _bindStreams();
    QCoro::Task<> readLocalSettings(bool fillForm);
    void applySettings(const QVariantMap &data);
    // updatedAt absent leaves the row's time as it is (a new row gets none).
    QCoro::Task<> writeLocalSettings(const Payload &body, const QString &businessId,
                                     std::optional<QDateTime> updatedAt);
    QCoro::Task<> keepLoadedSettings(QString businessId, std::optional<QDateTime> updatedAt);
    QCoro::Task<> reloadStaffRows();
    QCoro::Task<> reloadLocationRows();
    void showStaff(const QList<LocalStaff> &rows);
    void showLocations(const QList<LocalLocation> &rows);
    QCoro::Task<> forcedPull();
    QCoro::Task<> removeConfirmedStaff(QString id);
    QCoro::Task<> removeConfirmedLocation(QString id);
    QCoro::Task<> softDeleteLocationLocally(QString id);

    bool m_opened = false;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_loadedFromBackend = false;
    bool m_syncRunning = false;
    QVariantMap m_fields;
    QVariantMap m_draft;
    bool m_filling = false; // the form is being filled, not edited
    QVariantMap m_fieldErrors;
    QString m_defaultCurrency = QStringLiteral("NGN");
    bool m_currencyChosen = false; // set by the user or a load, not the local copy
    QVariantList m_supportedCurrencies;
    QString m_feeBearer = QStringLiteral("BUSINESS");
    double m_vatPercentage = 0;
    bool m_labelShowPrice = true;
    bool m_labelShowName = true;
    QString m_labelPrintType = QStringLiteral("qrcode");
    bool m_enableVouchers = false;
    QList<PrinterInfo> m_printers;
    std::optional<QString> m_selectedPrinterName;
    QString m_kycStatus = QStringLiteral("UNVERIFIED");
    KeyedListModel *m_staffModel = nullptr;
    KeyedListModel *m_locationModel = nullptr;
    QList<LocalStaff> m_staffRows;
    QList<LocalLocation> m_locationRows;
    QVariantMap m_remoteLocations;
    QVariantList m_syncFailures;
    int m_syncNeedAttention = 0;
    std::unique_ptr<storage::QueryWatch> m_staffSubscription;
    std::unique_ptr<storage::QueryWatch> m_locationsSubscription;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
    QPointer<StaffForm> m_staffForm;
    QPointer<LocationForm> m_locationForm;
};
