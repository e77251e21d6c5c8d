#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ListingFormController;

// The listing editor's packages (a listing priced by packages or tiers):
// each a name, a description, a price and an affiliate price as typed, with
// two decimals when read from the stored listing. A new listing starts with
// one package, "Basic".
class ListingPackages : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of ListingFormController")
    // The packages: {"name", "description", "price", "affiliate_price"}.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)

public:
    explicit ListingPackages(ListingFormController &form);

    QVariantList entries() const { return m_entries; }

    // A new listing's one package.
    void start();
    // The stored packages column: read when it is a list of objects with
    // numeric prices (minor units); anything else leaves the list empty
    // rather than half-read.
    void fill(const std::optional<QString> &stored);

    Q_INVOKABLE void addPackage();
    Q_INVOKABLE void removePackage(int index);
    Q_INVOKABLE void setPackageField(int index, const QString &key, const QString &value);

Q_SIGNALS:
    void changed();

private:
    QVariantList m_entries;
};
