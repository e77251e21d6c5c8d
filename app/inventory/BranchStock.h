#pragma once

#include <QJsonArray>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class ListingFormController;

// The listing editor's stock per branch: the business's branches, each
// ticked or not with the quantity it holds of the listing, loaded from the
// backend (else from the local branches) with the listing's stock per
// branch; at least one branch stays ticked.
class BranchStock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of ListingFormController")
    Q_PROPERTY(QVariantList storeLocations READ storeLocations NOTIFY changed)
    Q_PROPERTY(bool isLoadingLocations READ isLoadingLocations NOTIFY changed)

public:
    explicit BranchStock(ListingFormController &form);

    QVariantList storeLocations() const { return m_rows; }
    bool isLoadingLocations() const { return m_isLoading; }
    // A branch was ticked, unticked or its quantity edited here.
    bool edited() const { return m_edited; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    bool anySelected() const;
    // The ticked branches as stored: location_id, quantity, is_available.
    QJsonArray selectedStock() const;
    // The branches as choices: {"value", "name", "subtitle"}.
    QVariantList choices() const;
    // The primary branch, else the first one stocking the listing, else the first.
    QString defaultBranch() const;
    // The store moved `delta` of the listing at a ticked branch: its row shows
    // the quantity the store now holds. No edit of the editor's own.
    void showMoved(const QString &locationId, qint64 delta);

    QCoro::Task<> load();

    Q_INVOKABLE void toggleLocationSelection(int index);
    Q_INVOKABLE void setLocationQuantity(int index, const QString &text);

Q_SIGNALS:
    void changed();
    void loadingChanged();

private:
    void setLoading(bool loading);

    ListingFormController &m_form;
    QVariantList m_rows;
    bool m_isLoading = false;
    // Only an edited list is sent for a stored product: stock moves at the
    // backend (restocks, sales) while the editor holds the figures it opened
    // with.
    bool m_edited = false;
};
