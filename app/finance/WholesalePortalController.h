#pragma once

#include "finance/WholesalePdfWriter.h"
#include "platform/Printing.h"
#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QIODevice;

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
    // The printer picker of "Print": {"name", "url", "is_default"} per
    // printer the system lists, and the one chosen (the default at first).
    Q_PROPERTY(bool printPickerOpen READ printPickerOpen NOTIFY printPickerChanged)
    Q_PROPERTY(QVariantList printerChoices READ printerChoices NOTIFY printPickerChanged)
    Q_PROPERTY(int printerIndex READ printerIndex WRITE choosePrinter NOTIFY printPickerChanged)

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
    bool printPickerOpen() const { return m_printPickerOpen; }
    QVariantList printerChoices() const;
    int printerIndex() const { return m_printerIndex; }

    void chooseCategory(const QString &id);
    void chooseSubcategory(const QString &id);
    void choosePrinter(int index);

    Q_INVOKABLE void saveSettings();
    // Opens the confirmation; confirmRegenerate() sends, cancelRegenerate() not.
    Q_INVOKABLE void askRegenerate();
    Q_INVOKABLE void confirmRegenerate();
    Q_INVOKABLE void cancelRegenerate();
    Q_INVOKABLE void copyLink();
    // Builds the price list, then offers it to be saved.
    Q_INVOKABLE void generatePdf();
    // "Print": opens the printer picker on the printers the system lists, the
    // default one chosen; without any printer only a notice shows.
    // confirmPrint() builds the list and prints it on the chosen printer,
    // cancelPrint() closes the picker.
    Q_INVOKABLE void askPrint();
    Q_INVOKABLE void confirmPrint();
    Q_INVOKABLE void cancelPrint();

    // Awaitable steps for tests.
    QCoro::Task<> loadPortalData();
    QCoro::Task<> save();
    QCoro::Task<> regenerate();
    // Without a printer the list is offered to be saved.
    QCoro::Task<> buildAndDeliver(std::optional<PrinterInfo> printer = std::nullopt);
    // The rows of the price list, in database order, with the scope applied.
    QCoro::Task<WholesalePdfRows> priceListItems();
    // Writes the price list of these rows to out (a file, as it grows), a
    // row at a time: the photos of the rows are fetched in order (at most
    // photoFetchesAtOnce at a time, each given up after photoTimeoutMs),
    // decoded off the UI thread at the size the cell prints them, painted
    // with their row and let go. Gives the number of pages.
    QCoro::Task<int> writePriceList(WholesalePdfRows rows, QIODevice *out);
    // The request the price list is built from.
    WholesalePdfRequest pdfRequest(QList<WholesalePdfItem> items) const;

    // The most photo requests that were running at the same time so far,
    // and the most decoded photos held at once.
    int peakPhotoFetches() const { return m_peakFetches; }
    int photoFetchesRunning() const { return m_runningFetches; }
    int peakPhotosHeld() const { return m_peakHeld; }

Q_SIGNALS:
    void flagsChanged();
    void recordChanged();
    void fieldsChanged();
    void scopeChanged();
    void confirmOpenChanged();
    void printPickerChanged();

private:
    QCoro::Task<> loadScope();
    // The photo's bytes as served; empty when there is none.
    QCoro::Task<QByteArray> fetchPhoto(QString address);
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
    bool m_printPickerOpen = false;
    QList<PrinterInfo> m_printers;
    int m_printerIndex = -1;
    bool m_enabled = true;
    QString m_minimumText;
    QString m_termsText;
    QVariantList m_categories;    // {"id", "name"}
    QVariantList m_subcategories; // {"id", "name", "category_id"}
    QString m_categoryId;
    QString m_subcategoryId;
    int m_runningFetches = 0;
    int m_peakFetches = 0;
    int m_peakHeld = 0;
};
