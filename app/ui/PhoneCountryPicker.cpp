/*
 * Builds one shared table of countries on first use and lets a form pick from it. Region codes
 * come from libphonenumber; each is turned into a name, a flag and a dial code, and the sorted
 * result feeds both the searchable list and the lookup made when a row is chosen. A picker starts
 * on US, and a choice updates the list's selection and the stored country before the form is told.
 */
#include "ui/PhoneCountryPicker.h"

#include <QFile>

#include <QCollator>
#include <QLocale>

#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Two regional-indicator symbols spell a flag emoji for a two-letter code.
QString flagFor(const QString &isoCode)
{
    QString flag;
    for (const QChar letter : isoCode) {
        // 'U' is 20 letters after 'A', so it gives 0x1F1FA, and 'S' gives 0x1F1F8; together they
        // show as the US flag. Only the letters A to Z map into the indicator range.
        const char32_t indicator = 0x1F1E6 + (letter.toUpper().unicode() - u'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

QString nameFor(const QString &isoCode)
{
    const QLocale::Territory territory = QLocale::codeToTerritory(isoCode);
    // A code that Qt's locale data does not know keeps its letters as the name, so the row is not
    // blank.
    return territory == QLocale::AnyTerritory ? isoCode : QLocale::territoryToString(territory);
}

PhoneCountry countryFor(const QString &isoCode)
{
    return {isoCode, nameFor(isoCode), flagFor(isoCode), PhoneCountryPicker::dialCodeFor(isoCode)};
}

QList<PhoneCountry> buildCountries()
{
    std::set<std::string> regions;
    i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetSupportedRegions(&regions);

    const QStringList &favourites = PhoneCountryPicker::favourites();
    QList<PhoneCountry> others;
    for (const std::string &region : regions) {
        const QString code = QString::fromStdString(region);
        // Favourites are left out here because they are put in front below; otherwise they would
        // be listed twice.
        if (!favourites.contains(code))
            others.append(countryFor(code));
    }
    // Fixed to English, so the order does not change with the user's locale.
    const QCollator collator{QLocale(QLocale::English)};
    std::sort(others.begin(), others.end(),
              [&collator](const PhoneCountry &a, const PhoneCountry &b) { return collator.compare(a.name, b.name) < 0; });

    QList<PhoneCountry> countries;
    for (const QString &code : favourites)
        countries.append(countryFor(code));
    return countries + others;
}

} // namespace

PhoneCountryPicker::PhoneCountryPicker(QObject *parent)
    : QObject(parent)
    , m_country(countryFor(QStringLiteral("US")))
{
    m_list.setLabel(QStringLiteral("Country"));
    QList<SearchableDropdownItem> items;
    for (const PhoneCountry &country : countries()) {
        // The list shows the flag picture; without one, the letters.
        const QString picture = flagPicture(country.isoCode);
        items.append({country.isoCode, country.name, country.dialCode, picture.isEmpty() ? country.isoCode : picture});
    }
    m_list.setItems(items);
    m_list.setSelectedValue(m_country.isoCode);
}

const QList<PhoneCountry> &PhoneCountryPicker::countries()
{
    static const QList<PhoneCountry> all = buildCountries();
    return all;
}

const QStringList &PhoneCountryPicker::favourites()
{
    static const QStringList codes{QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("NG"),
                                   QStringLiteral("GH"), QStringLiteral("KE"), QStringLiteral("ZA"),
                                   QStringLiteral("CA"), QStringLiteral("AU")};
    return codes;
}

QString PhoneCountryPicker::dialCodeFor(const QString &isoCode)
{
    const int code = i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetCountryCodeForRegion(isoCode.toStdString());
    // libphonenumber answers 0 for a region it does not know, which becomes "+1"; GB gives 44 and
    // so "+44".
    return QStringLiteral("+%1").arg(code > 0 ? code : 1);
}

void PhoneCountryPicker::openList()
{
    // Reset comes before the open signal, so whoever reacts to the signal finds the list already
    // reset.
    m_list.reset();
    setListOpen(true);
}

void PhoneCountryPicker::closeList()
{
    setListOpen(false);
}

void PhoneCountryPicker::choose(const QString &isoCode)
{
    setListOpen(false);
    const auto found = std::find_if(countries().cbegin(), countries().cend(),
                                    [&isoCode](const PhoneCountry &country) { return country.isoCode == isoCode; });
    // A code outside the table is still accepted: its entry is built on the spot with the same
    // fallbacks for name and dial code.
    const PhoneCountry chosen = found != countries().cend() ? *found : countryFor(isoCode);
    m_list.setSelectedValue(chosen.isoCode);
    // Choosing the same country again still tells the form.
    m_country = chosen;
    Q_EMIT selectionChanged();
}

void PhoneCountryPicker::setListOpen(bool open)
{
    if (m_listOpen == open)
        return;
    m_listOpen = open;
    Q_EMIT listOpenChanged();
}

QString PhoneCountryPicker::flagPicture(const QString &isoCode)
{
    // Resource paths are case-sensitive, hence the lower case. QFile wants the ":/" form, while
    // QML needs the same path as a "qrc:/" URL.
    const QString path = QStringLiteral(":/flags/4x3/") + isoCode.toLower() + QStringLiteral(".svg");
    return QFile::exists(path) ? QStringLiteral("qrc") + path : QString();
}
