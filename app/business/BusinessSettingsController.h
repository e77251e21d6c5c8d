#pragma once

#include "ui/Controller.h"

#include <QtQml/qqmlregistration.h>

class BranchDirectoryController;
class BusinessProfileController;
class IdentityCheckController;
class ManualSyncController;
class ReceiptPrinterChoice;
class StaffDirectoryController;

Q_MOC_INCLUDE("business/BranchDirectoryController.h")
Q_MOC_INCLUDE("business/BusinessProfileController.h")
Q_MOC_INCLUDE("business/IdentityCheckController.h")
Q_MOC_INCLUDE("business/ManualSyncController.h")
Q_MOC_INCLUDE("business/ReceiptPrinterChoice.h")
Q_MOC_INCLUDE("business/StaffDirectoryController.h")

// The business settings tab: one part per job, each bound by its panel. The
// tab makes one per opening, so every opening loads afresh for the business
// open at that time.
class BusinessSettingsController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    // The settings record: storefront, configuration and label options.
    Q_PROPERTY(BusinessProfileController *profile READ profile CONSTANT)
    Q_PROPERTY(ReceiptPrinterChoice *receiptPrinter READ receiptPrinter CONSTANT)
    Q_PROPERTY(StaffDirectoryController *staff READ staff CONSTANT)
    Q_PROPERTY(BranchDirectoryController *branches READ branches CONSTANT)
    Q_PROPERTY(IdentityCheckController *identity READ identity CONSTANT)
    Q_PROPERTY(ManualSyncController *manualSync READ manualSync CONSTANT)

public:
    explicit BusinessSettingsController(QObject *parent = nullptr);
    ~BusinessSettingsController() override;

    // Starts every part's loads.
    void init() override;
    void close() override;

    // The tab is shown: the profile becomes the form other folders follow
    // (see BusinessProfileController::open) and every part loads.
    Q_INVOKABLE void open();
    // The tab is going: ends its flows and the profile's registration.
    Q_INVOKABLE void leave();

    BusinessProfileController *profile() const { return m_profile; }
    ReceiptPrinterChoice *receiptPrinter() const { return m_receiptPrinter; }
    StaffDirectoryController *staff() const { return m_staff; }
    BranchDirectoryController *branches() const { return m_branches; }
    IdentityCheckController *identity() const { return m_identity; }
    ManualSyncController *manualSync() const { return m_manualSync; }

private:
    // The parts besides the profile.
    void startDirectories();
    // What a completed manual sync reads again.
    QCoro::Task<> refreshDirectories();

    bool m_opened = false;
    BusinessProfileController *m_profile = nullptr;
    ReceiptPrinterChoice *m_receiptPrinter = nullptr;
    StaffDirectoryController *m_staff = nullptr;
    BranchDirectoryController *m_branches = nullptr;
    IdentityCheckController *m_identity = nullptr;
    ManualSyncController *m_manualSync = nullptr;
};
