#pragma once

#include "ui/SearchableDropdownSheet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A country of the phone country-code picker.
struct PhoneCountry
{
    QString isoCode;  // "NG"
    QString name;     // "Nigeria"
    QString flag;     // the regional-indicator flag
    QString dialCode; // "+234"
};

// The phone country-code picker of a form: the chosen country's flag and dial
// code, and a searchable country list (headed "Select Country") with the
// favourite countries first. Calling codes come from libphonenumber's
// metadata, country names from the locale data.
class PhoneCountryPicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a form controller")
    Q_PROPERTY(QString isoCode READ isoCode NOTIFY selectionChanged)
    Q_PROPERTY(QString flag READ flag NOTIFY selectionChanged)
    Q_PROPERTY(QString dialCode READ dialCode NOTIFY selectionChanged)
    Q_PROPERTY(bool listOpen READ isListOpen NOTIFY listOpenChanged)
    Q_PROPERTY(SearchableBottomSheet *list READ list CONSTANT)

public:
    explicit PhoneCountryPicker(QObject *parent = nullptr);

    // Every country with a calling code: the favourites in their order, then
    // the others by name.
    static const QList<PhoneCountry> &countries();
    static const QStringList &favourites();
    // "+<calling code>", or "+1" for a region without one.
    static QString dialCodeFor(const QString &isoCode);

    QString isoCode() const { return m_country.isoCode; }
    QString flag() const { return m_country.flag; }
    QString dialCode() const { return m_country.dialCode; }
    bool isListOpen() const { return m_listOpen; }
    SearchableBottomSheet *list() { return &m_list; }

    // The bundled flag picture of a two-letter code ("qrc:/flags/4x3/ng.svg"),
    // or "" when none is bundled.
    Q_INVOKABLE static QString flagPicture(const QString &isoCode);
    Q_INVOKABLE void openList();
    Q_INVOKABLE void closeList();
    // A row of the list: closes it and selects the country.
    Q_INVOKABLE void choose(const QString &isoCode);

Q_SIGNALS:
    void selectionChanged();
    void listOpenChanged();

private:
    void setListOpen(bool open);

    PhoneCountry m_country;
    bool m_listOpen = false;
    SearchableBottomSheet m_list;
};
