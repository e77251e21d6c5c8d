/*
 * Keeps the default receipt printer in the PreferencesStore and lists printers through Printing.
 * The two facilities are looked up differently: a missing store makes Platform::get throw, while
 * missing Printing merely means an empty list.
 */
#include "platform/PrinterSettingsService.h"

#include "platform/Platform.h"
#include "platform/PreferencesStore.h"

#include <QLoggingCategory>

#include <exception>

namespace PrinterSettingsService {

namespace {
Q_LOGGING_CATEGORY(lcPrinters, "tradvale.printers")

PreferencesStore &preferences()
{
    return Platform::get<PreferencesStore>();
}
} // namespace

std::optional<PrinterInfo> getDefaultPrinter()
{
    const QString url = QString::fromLatin1(urlKey);
    const QString name = QString::fromLatin1(nameKey);
    // One key without the other, as after an interrupted save, counts as no default.
    if (!preferences().contains(url) || !preferences().contains(name))
        return std::nullopt;
    // The isDefault flag is not stored, so it comes back false even if the saved printer had it
    // set.
    return PrinterInfo{preferences().value(name).toString(), preferences().value(url).toString(), false};
}

void saveDefaultPrinter(const PrinterInfo &printer)
{
    preferences().setValue(QString::fromLatin1(urlKey), printer.url);
    preferences().setValue(QString::fromLatin1(nameKey), printer.name);
}

void clearDefaultPrinter()
{
    preferences().remove(QString::fromLatin1(urlKey));
    preferences().remove(QString::fromLatin1(nameKey));
}

QList<PrinterInfo> getAvailablePrinters()
{
    auto *printing = Platform::find<Printing>();
    if (!printing)
        return {};
    try {
        // Only std::exception and its subclasses are turned into an empty list.
        return printing->printers();
    } catch (const std::exception &error) {
        qCWarning(lcPrinters) << "Listing the printers failed:" << error.what();
        return {};
    }
}

} // namespace PrinterSettingsService
