#pragma once

#include "finance/WholesalePdfService.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct LocalListing;

// The wholesale hub: the secret wholesale link (copy, revoke and regenerate),
// the portal's settings (enabled, minimum order, terms) and the A4 price list
// of the business's local listings with a wholesale price, limited to a
// category or subcategory on demand.
class WholesalePortalController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(bool loading READ loading NOTIFY flagsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY flagsChanged)
    Q_PROPERTY(bool regenerating READ regenerating NOTIFY flagsChanged)
    Q_PROPERTY(bool generating READ generating NOTIFY flagsChanged)
    // Empty without a record, and while a regenerated link is not loaded yet.
    Q_PROPERTY(QString link READ link NOTIFY recordChanged)
    Q_PROPERTY(QString minimumLabel READ minimumLabel NOTIFY recordChanged)
    Q_PROPERTY(bool portalEnabled MEMBER m_enabled NOTIFY fieldsChanged)
    Q_PROPERTY(QString minimumText MEMBER m_minimumText NOTIFY fieldsChanged)
    Q_PROPERTY(QString termsText MEMBER m_termsText NOTIFY fieldsChanged)
    // {"id", "name"} entries, the first standing for "all".
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices NOTIFY scopeChanged)
    Q_PROPERTY(QVariantList subcategoryChoices READ subcategoryChoices NOTIFY scopeChanged)
    Q_PROPERTY(QString categoryId READ categoryId WRITE chooseCategory NOTIFY scopeChanged)
    Q_PROPERTY(QString subcategoryId READ subcategoryId WRITE chooseSubcategory NOTIFY scopeChanged)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmOpenChanged)

public:
    // How long a listing photo may take, and how many load at once.
    static constexpr int photoTimeoutMs = 6000;
    static constexpr int photoFetchesAtOnce = 6;

    explicit WholesalePortalController(QObject *parent = nullptr);

    void init() override;

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool regenerating() const { return m_regenerating; }
    bool generating() const { return m_generating; }
    bool hasRecord() const { return m_record.has_value(); }
    QString minimumText() const { return m_minimumText; }
    QString link() const;
    QString minimumLabel() const;
    QVariantList categoryChoices() const;
    QVariantList subcategoryChoices() const;
    QString categoryId() const { return m_categoryId; }
    QString subcategoryId() const { return m_subcategoryId; }
    bool confirmOpen() const { return m_confirmOpen; }

    void chooseCategory(const QString &id);
    void chooseSubcategory(const QString &id);

    Q_INVOKABLE void saveSettings();
    // Opens the confirmation; confirmRegenerate() sends, cancelRegenerate() not.
    Q_INVOKABLE void askRegenerate();
    Q_INVOKABLE void confirmRegenerate();
    Q_INVOKABLE void cancelRegenerate();
    Q_INVOKABLE void copyLink();
    // Builds the price list, then offers it to be saved ("save") or prints it
    // on the default printer ("print").
    Q_INVOKABLE void generatePdf(const QString &destination);

    // Awaitable steps for tests.
    QCoro::Task<> loadPortalData();
    QCoro::Task<> save();
    QCoro::Task<> regenerate();
    QCoro::Task<> buildAndDeliver(QString destination);
    // The listings of the price list, in database order, with the scope applied.
    QCoro::Task<QList<LocalListing>> priceListRows();
    // The items of these rows, photos fetched (at most photoFetchesAtOnce at
    // a time, each given up after photoTimeoutMs) and scaled down.
    QCoro::Task<QList<WholesalePdfItem>> buildItems(QList<LocalListing> rows);
    // The request the price list is built from.
    WholesalePdfRequest pdfRequest(QList<WholesalePdfItem> items) const;

    // The most photo requests that were running at the same time so far.
    int peakPhotoFetches() const { return m_peakFetches; }

Q_SIGNALS:
    void flagsChanged();
    void recordChanged();
    void fieldsChanged();
    void scopeChanged();
    void confirmOpenChanged();

private:
    QCoro::Task<> loadScope();
    QCoro::Task<QImage> fetchPhoto(QString address);
    void setFlag(bool &flag, bool on);
    void setLoadingFlag(bool on);
    void setSavingFlag(bool on);
    void setRegeneratingFlag(bool on);
    void setGeneratingFlag(bool on);

    std::optional<QVariantMap> m_record;
    bool m_linkRevoked = false;
    bool m_loading = true;
    bool m_saving = false;
    bool m_regenerating = false;
    bool m_generating = false;
    bool m_confirmOpen = false;
    bool m_enabled = true;
    QString m_minimumText;
    QString m_termsText;
    QVariantList m_categories;    // {"id", "name"}
    QVariantList m_subcategories; // {"id", "name", "category_id"}
    QString m_categoryId;
    QString m_subcategoryId;
    int m_runningFetches = 0;
    int m_peakFetches = 0;
};
