/*
 * Checks the searchable dropdown in three layers: the filter rule on plain items, the sheet that
 * lists the matches as a model, and the closed box that shows the current choice. The filter and
 * box tests are table-driven over one shared item list, while the sheet tests change a live model
 * step by step. Items are identified by their value, and several tests settle what happens when
 * two items share one.
 */
#include "TestSupport.h"

#include "ui/SearchableDropdownChoice.h"
#include "ui/SearchableDropdownItem.h"
#include "ui/SearchableDropdownSheet.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// The fields are value, name, subtitle and leading sign. Letter case is mixed on purpose across
// values and names, and the rows below rely on these exact texts.
const QList<SearchableDropdownItem> kItems{
    {"NG", "Nigeria", "+234", ""},
    {"gh", "Ghana", "", ""},
    {"lagos-1", "Ikeja branch", "12 Allen Avenue, Lagos", ""},
    {"USD", "US Dollar", "", "$"},
};

// Reduces items to their values, so one comparison covers both which items were kept and their
// order.
QStringList values(const QList<SearchableDropdownItem> &items)
{
    QStringList result;
    for (const SearchableDropdownItem &item : items)
        result << item.value;
    return result;
}

} // namespace

class TestSearchableDropdown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void searchRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("kept");
        const QStringList all{"NG", "gh", "lagos-1", "USD"};
        QTest::newRow("empty keeps all") << "" << all;
        QTest::newRow("blanks only keep all") << "   " << all;
        QTest::newRow("name, anywhere in it") << "geri" << QStringList{"NG"};
        QTest::newRow("upper-case query, mixed-case name") << "GHANA" << QStringList{"gh"};
        // The name "US Dollar" has a space after "US", so "usd" can match only the value, and only
        // if case is ignored.
        QTest::newRow("lower-case query, upper-case value") << "usd" << QStringList{"USD"};
        QTest::newRow("subtitle only") << "allen" << QStringList{"lagos-1"};
        // The subtitle contains "Lagos" without a hyphen, so the hyphen makes the value the only
        // field that matches.
        QTest::newRow("value only") << "lagos-" << QStringList{"lagos-1"};
        // The plus sign is matched as plain text, not as a pattern character.
        QTest::newRow("dial code in subtitle") << "+23" << QStringList{"NG"};
        QTest::newRow("trimmed before matching") << "  ikeja  " << QStringList{"lagos-1"};
        // "g" occurs in Nigeria, Ghana and lagos-1 but in no field of the dollar item; the kept
        // items stay in list order.
        QTest::newRow("order kept over several matches") << "g" << QStringList{"NG", "gh", "lagos-1"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
    }

    void searchRule()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, kept);
        QCOMPARE(values(SearchableDropdownItem::filter(kItems, typed)), kept);
    }

    void sheetFollowsTheSearchText()
    {
        SearchableBottomSheet sheet;
        // Attached before the first change, so the tester checks the model's signals and indexes
        // through each later update and reports problems as test failures.
        QAbstractItemModelTester tester(&sheet, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sheet.setLabel(QStringLiteral("Country"));
        sheet.setItems(kItems);
        QCOMPARE(sheet.title(), QStringLiteral("Select Country"));
        // The title uses the label as given, while the hint puts it in lower case.
        QCOMPARE(sheet.searchHint(), QStringLiteral("Search country..."));
        QCOMPARE(sheet.rowCount(), 4);

        sheet.setSearchText(QStringLiteral(" ZZ Top "));
        QCOMPARE(sheet.rowCount(), 0);
        // The note repeats the text exactly as typed.
        QCOMPARE(sheet.noResultsText(), QStringLiteral("No results for \" ZZ Top \""));

        // The clear button empties the field: the full list comes back.
        sheet.setSearchText(QString());
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.data(sheet.index(3), SearchableBottomSheet::LeadingRole).toString(), QStringLiteral("$"));
    }

    void rowsOfTheSelectedValueAreMarkedAndChosenAgain()
    {
        SearchableBottomSheet sheet;
        // Items can also arrive as a list of maps, the form QML passes. The first and third share
        // a value here.
        sheet.setItems(QVariantList{QVariantMap{{"value", "a"}, {"name", "First"}},
                                    QVariantMap{{"value", "b"}, {"name", "Other"}},
                                    QVariantMap{{"value", "a"}, {"name", "Second"}}});
        sheet.setSelectedValue(QStringLiteral("a"));
        QList<bool> marked;
        for (int row = 0; row < sheet.rowCount(); ++row)
            marked << sheet.data(sheet.index(row), SearchableBottomSheet::SelectedRole).toBool();
        // Selection is compared by value, not by row, so both "a" rows are marked.
        QCOMPARE(marked, (QList<bool>{true, false, true}));

        QSignalSpy chosen(&sheet, &SearchableBottomSheet::chosen);
        sheet.setSearchText(QStringLiteral("second"));
        // Only "Second" is left after the search, so it is row 0. Its value is already selected,
        // yet choosing it must still emit the signal.
        sheet.choose(0);
        // value(0) gives an empty default when nothing was emitted, so a missing signal fails the
        // comparison instead of reading out of range.
        QCOMPARE(chosen.value(0).value(0).toString(), QStringLiteral("a"));
    }

    void box_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("hasChoice");
        QTest::addColumn<bool>("canOpen");
        QTest::newRow("chosen") << QVariant("gh") << true << true << "Ghana" << true << true;
        QTest::newRow("nothing chosen") << QVariant() << true << true << "Select Country" << false << true;
        QTest::newRow("value no item has") << QVariant("FR") << true << true << "Select Country" << false << true;
        // Being disabled only stops the box from opening; the name is still looked up and shown.
        QTest::newRow("disabled keeps the name") << QVariant("NG") << false << true << "Nigeria" << true << false;
        // The value is set, but with no items it matches nothing: the hint shows and there is
        // nothing to open.
        QTest::newRow("no items") << QVariant("NG") << true << false << "Select Country" << false << false;
    }

    void box()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, enabled);
        QFETCH(bool, withItems);
        QFETCH(QString, shown);
        QFETCH(bool, hasChoice);
        QFETCH(bool, canOpen);
        SearchableDropdownChoice choice;
        QVariantList items;
        if (withItems) {
            for (const SearchableDropdownItem &item : kItems)
                items << item.toMap();
        }
        choice.setItems(items);
        choice.setValue(value);
        choice.setHint(QStringLiteral("Select Country"));
        choice.setEnabled(enabled);
        // The three results are read only after all four setters have run, so they reflect the
        // combined state.
        QCOMPARE(choice.displayText(), shown);
        QCOMPARE(choice.hasChoice(), hasChoice);
        QCOMPARE(choice.canOpen(), canOpen);
    }

    void boxShowsTheFirstOfTwoItemsWithOneValue()
    {
        SearchableDropdownChoice choice;
        choice.setItems({QVariantMap{{"value", "x"}, {"name", "First"}}, QVariantMap{{"value", "x"}, {"name", "Second"}}});
        choice.setValue(QStringLiteral("x"));
        // The box has room for one name, so the first match wins, whereas the sheet marks each row
        // with that value.
        QCOMPARE(choice.displayText(), QStringLiteral("First"));
    }
};

TRADVALE_TEST_MAIN(TestSearchableDropdown)
#include "tst_dropdown.moc"
