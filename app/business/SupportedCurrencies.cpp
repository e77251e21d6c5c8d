#include "business/SupportedCurrencies.h"

#include "business/BusinessNotices.h"
#include "sync/BusinessApi.h"
#include "ui/Controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

QVariantList SupportedCurrencies::items() const
{
    QVariantList items;
    for (const QVariant &entry : m_list) {
        const QVariantMap currency = entry.toMap();
        const QString code = currency.value(QStringLiteral("code")).toString();
        const QString name = currency.value(QStringLiteral("name")).toString();
        const QString symbol = currency.value(QStringLiteral("symbol")).toString();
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
        const QJsonObject reply = co_await owner.guarded(BusinessApi::getCurrencies());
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
        m_list = currencies;
        Q_EMIT changed();
    } catch (const std::exception &error) {
        qCDebug(lcBusinessSettings).noquote() << "Error fetching supported currencies:" << error.what();
    }
}
