#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

class Controller;

// The currencies the backend supports, offered by the default currency
// picker: {"code", "name", "symbol"} each, as the backend lists them.
class SupportedCurrencies : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the business profile")

public:
    using QObject::QObject;

    QVariantList list() const { return m_list; }
    // {"value", "label"} per currency: the name (the code when it has none)
    // and the symbol in brackets when it has one.
    QVariantList items() const;
    // The entry shown for a code: an unknown code shows the first currency,
    // while the code itself is kept and sent until the user chooses another.
    int indexOf(const QString &code) const;

    // Loads the list for the page of `owner`; a failure keeps the list as it was.
    QCoro::Task<> load(Controller &owner);

Q_SIGNALS:
    void changed();

private:
    QVariantList m_list;
};
