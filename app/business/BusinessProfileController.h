#pragma once

#include "ui/Controller.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class LocalRepository;
class Payload;
class SupportedCurrencies;

// The business's settings record as one form: the storefront profile, the
// configuration (currency, fee bearer, VAT, vouchers) and the label options,
// loaded together and saved by one press. The settings tab makes one per
// opening (so every opening loads afresh, for the business open at that
// time); other folders read the currency, VAT and voucher limit through
// BusinessSettingsSource, which follows the newest one.
//
// The edited texts live in `fields` under their field names
// ("nameController", "vatController", ...), set through setField.
class BusinessProfileController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the settings tab")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // A save, or a manual sync of the tab, is under way.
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

public:
    explicit BusinessProfileController(QObject *parent = nullptr);
    ~BusinessProfileController() override;

    void init() override;

    // The settings tab's form: registers it where readers look (one a reader
    // made in the background gives way), lays the unsaved edits kept in the
    // business home over it and starts its loads.
    void open();
    // The tab is going: keeps the unsaved edits, ends its flows and its
    // registration.
    void leave();

    // The text fields, in the order of the form.
    static const QStringList &fieldNames();

    bool isLoading() const { return m_isLoading; }
    bool isSaving() const { return m_isSaving || m_syncRunning; }
    bool loadedFromBackend() const { return m_loadedFromBackend; }
    bool canSave() const { return m_loadedFromBackend && !isSaving() && !m_isLoading; }
    QVariantMap fields() const { return m_fields; }
    QString field(const QString &name) const { return m_fields.value(name).toString(); }
    Q_INVOKABLE void setField(const QString &name, const QString &text);

    QString defaultCurrency() const { return m_defaultCurrency; }
    void setDefaultCurrency(const QString &code);
    QVariantList supportedCurrencies() const;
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

    // A manual sync of the tab runs: the form is not saved meanwhile.
    void setSyncRunning(bool on);

    // "Save Changes"; the outcome shows in the properties and notices.
    Q_INVOKABLE void save();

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

private:
    LocalRepository &repository();
    void setLoading(bool on);
    void setSaving(bool on);
    // A flag of isSaving (the save's own, or the manual sync's).
    void setSavingFlag(bool &flag, bool on);
    void setLoadedFromBackend(bool on);
    void setVatPercentage(double value);
    void setFieldsQuietly(const QVariantMap &values);
    // The person's edits since the form was last filled or saved: field
    // names and the choices' property names, with their values. They outlive
    // the tab in the business home and are laid over every later filling.
    void noteEdit(const QString &key, const QVariant &value);
    void restoreDraft();
    void keepDraft();
    QCoro::Task<> readLocalSettings(bool fillForm);
    void applySettings(const QVariantMap &data);
    // updatedAt absent leaves the row's time as it is (a new row gets none).
    QCoro::Task<> writeLocalSettings(const Payload &body, const QString &businessId,
                                     std::optional<QDateTime> updatedAt);
    QCoro::Task<> keepLoadedSettings(QString businessId, std::optional<QDateTime> updatedAt);

    bool m_opened = false;
    bool m_isLoading = false;
    bool m_isSaving = false;
    bool m_syncRunning = false;
    bool m_loadedFromBackend = false;
    QVariantMap m_fields;
    QVariantMap m_draft;
    bool m_filling = false; // the form is being filled, not edited
    QVariantMap m_fieldErrors;
    QString m_defaultCurrency = QStringLiteral("NGN");
    bool m_currencyChosen = false; // set by the user or a load, not the local copy
    SupportedCurrencies *m_currencies = nullptr;
    QString m_feeBearer = QStringLiteral("BUSINESS");
    double m_vatPercentage = 0;
    bool m_labelShowPrice = true;
    bool m_labelShowName = true;
    QString m_labelPrintType = QStringLiteral("qrcode");
    bool m_enableVouchers = false;
    LocalRepository *m_repository = nullptr; // the database's own, see LocalRepository::of
};
