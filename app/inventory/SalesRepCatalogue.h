#pragma once

#include "core/KeyedListModel.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class InventoryController;

// The sales representative's catalogue: the listings that pay a commission
// (the listings tab's search applies), the referral code, links, captions,
// the detail sheet's figures, sharing and the link's QR code.
class SalesRepCatalogue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of InventoryController")
    Q_PROPERTY(KeyedListModel *affiliateListings READ affiliateListingsModel CONSTANT)
    Q_PROPERTY(QString referralCode READ referralCode NOTIFY referralCodeChanged)

public:
    explicit SalesRepCatalogue(InventoryController &catalogue);

    KeyedListModel *affiliateListingsModel();
    QString referralCode() const;

    // The referral code is fixed when the catalogue is built; links and
    // captions use it from then on.
    Q_INVOKABLE void fixReferralCode();
    Q_INVOKABLE void copyReferralCode();
    Q_INVOKABLE void copyStoreLink();
    Q_INVOKABLE void copyProductLink(const QString &listingId);
    Q_INVOKABLE void copyShortCaption(const QString &listingId);
    Q_INVOKABLE void copyLongCaption(const QString &listingId);
    Q_INVOKABLE void copyLink(const QString &link);
    // Everything the detail sheet shows of one listing, computed once.
    Q_INVOKABLE QVariantMap affiliateDetail(const QString &listingId) const;
    Q_INVOKABLE void shareOnWhatsApp(const QString &listingId);
    Q_INVOKABLE void openFirstMedia(const QString &listingId);
    Q_INVOKABLE QString qrImageUrl(const QString &link) const;

Q_SIGNALS:
    void referralCodeChanged();

private:
    QString storefrontBase() const;
    QString productLinkOf(const QString &listingId) const;
    QCoro::Task<> shareFlow(QString listingId);

    InventoryController &m_catalogue;
    std::optional<QString> m_fixedReferralCode;
};
