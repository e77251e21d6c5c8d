/*
 * Holds the editor's package cards as a list of maps, addressed by index. start() and fill()
 * replace the whole list and, like adding and removing, signal the change, while typing goes
 * through setPackageField() silently. Prices stay text in these maps, the form in which
 * ListingPrices reads them.
 */
#include "inventory/ListingPackages.h"

#include "core/Money.h"
#include "inventory/ListingFormController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QVariantMap packageEntry(const QString &name)
{
    return {{"name", name},
            {"description", QString()},
            {"price", QStringLiteral("0.00")},
            {"affiliate_price", QStringLiteral("0.00")}};
}

} // namespace

ListingPackages::ListingPackages(ListingFormController &form)
    : QObject(&form)
{}

void ListingPackages::start()
{
    m_entries = {packageEntry(QStringLiteral("Basic"))};
    Q_EMIT changed();
}

void ListingPackages::fill(const std::optional<QString> &stored)
{
    m_entries.clear();
    if (stored) {
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
        // Built aside and taken over only when every element was readable: one price stored as
        // text, such as "12.50", drops the whole list, not just its package.
        QVariantList entries;
        bool readable = doc.isArray();
        for (const QJsonValue &value : doc.array()) {
            // A package is an object; anything else makes the column unreadable.
            if (!value.isObject())
                readable = false;
            const QJsonObject object = value.toObject();
            QVariantMap entry = object.toVariantMap();
            for (const char *key : {"price", "affiliate_price"}) {
                const QJsonValue price = object.value(QLatin1String(key));
                // A missing price is accepted, but a JSON null is not: it is neither undefined nor
                // a number.
                if (!price.isUndefined() && !price.isDouble())
                    readable = false;
                // Minor units become the text of the field: 1250 is shown as "12.50".
                entry.insert(QLatin1String(key), Money::fromMinorJson(price).decimal());
            }
            entries.append(entry);
        }
        if (readable)
            m_entries = entries;
    }
    Q_EMIT changed();
}

void ListingPackages::addPackage()
{
    m_entries.append(packageEntry(QStringLiteral("New Package")));
    Q_EMIT changed();
}

void ListingPackages::removePackage(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    Q_EMIT changed();
}

void ListingPackages::setPackageField(int index, const QString &key, const QString &value)
{
    if (index < 0 || index >= m_entries.size())
        return;
    // toMap() gives a copy, so the edited map has to be put back into the list below.
    QVariantMap entry = m_entries.at(index).toMap();
    entry.insert(key, value);
    // No change signal: the card's field holds the text already, and a
    // rebuilt card would take the caret away while typing.
    m_entries[index] = entry;
}
