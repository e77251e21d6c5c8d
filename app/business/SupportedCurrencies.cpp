/*
 * Holds the currency list fetched from the backend and shapes it for a picker. load() fills
 * m_list, which items() and indexOf() walk in the same order, so a row from indexOf() points at
 * the same currency in items(). changed() goes out once the new list is in place.
 */
#include "business/SupportedCurrencies.h"

#include "api/BusinessApi.h"
#include "business/BusinessNotices.h"
#include "ui/Controller.h"

#include <QVariantMap>

QVariantList SupportedCurrencies::items() const
{
    QVariantList items;
    for (const QVariant &entry : m_list) {
        const QVariantMap currency = entry.toMap();
        const QString code = currency.value(QStringLiteral("code")).toString();
        const QString name = currency.value(QStringLiteral("name")).toString();
        const QString symbol = currency.value(QStringLiteral("symbol")).toString();
        // Name "Euro" with symbol "€" gives "Euro (€)"; with neither, the label is the bare code.
        QString label = name.isEmpty() ? code : name;
        if (!symbol.isEmpty())
            label += QStringLiteral(" (") + symbol + QStringLiteral(")");
        items << QVariantMap{{QStringLiteral("value"), code}, {QStringLiteral("label"), label}};
    }
    return items;
}

int SupportedCurrencies::indexOf(const QString &code) const
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).toMap().value(QStringLiteral("code")).toString() == code)
            return i;
    }
    return m_list.isEmpty() ? -1 : 0;
}

QCoro::Task<> SupportedCurrencies::load(Controller &owner)
{
    try {
        const ApiResult<QVariantList> listed = co_await owner.guarded(BusinessApi::currencies());
        // A refused reply ends quietly here, while a failed one is thrown and logged below.
        if (listed.refused())
            co_return;
        if (listed.failed())
            throw std::runtime_error(listed.message().toStdString());
        // Gathered apart from m_list, so a malformed entry throws before the held list is touched.
        QVariantList currencies;
        for (const QVariant &entry : listed.value()) {
            if (entry.typeId() != QMetaType::QVariantMap)
                throw std::runtime_error("a currency is not an object");
            currencies << entry;
        }
        m_list = currencies;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error fetching supported currencies:" << error.what();
    }
}
