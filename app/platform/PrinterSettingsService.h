#pragma once

#include "platform/Printing.h"

#include <QList>
#include <QString>

#include <optional>

// Which printer the counter prints receipts on, kept in the preferences under
// "default_pos_printer_url" (the printer's address as the printing facility
// reports it: two printers may share a display name, never an address) and
// "default_pos_printer_name" (for display). The business settings choose it;
// the receipt printer reads it.
namespace PrinterSettingsService {

inline constexpr auto urlKey = "default_pos_printer_url";
inline constexpr auto nameKey = "default_pos_printer_name";

// The stored default: only when both keys are there.
std::optional<PrinterInfo> getDefaultPrinter();
// Stores the address, then the name.
void saveDefaultPrinter(const PrinterInfo &printer);
// Removes the address, then the name.
void clearDefaultPrinter();
// The printers the system lists; empty when there is no printing facility or
// the listing fails.
QList<PrinterInfo> getAvailablePrinters();

} // namespace PrinterSettingsService
