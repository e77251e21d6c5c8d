/*
 * Builds the parts of the settings tab as its own children and drives them together. Opening
 * starts the profile as a registered form, then the directories; leaving ends the profile's
 * registration before the parts are shut down. A manual sync blocks saving while it runs and
 * afterwards has the staff and branches fetched again.
 */
#include "business/BusinessSettingsController.h"

#include "business/BranchDirectoryController.h"
#include "business/BusinessNotices.h"
#include "business/BusinessProfileController.h"
#include "business/IdentityCheckController.h"
#include "business/ManualSyncController.h"
#include "business/ReceiptPrinterChoice.h"
#include "business/StaffDirectoryController.h"

Q_LOGGING_CATEGORY(lcBusinessSettings, "tradvale.business.settings")

BusinessSettingsController::BusinessSettingsController(QObject *parent)
    : Controller(parent)
    , m_profile(new BusinessProfileController(this))
    , m_receiptPrinter(new ReceiptPrinterChoice(this))
    , m_staff(new StaffDirectoryController(this))
    , m_branches(new BranchDirectoryController(this))
    , m_identity(new IdentityCheckController(this))
    , m_manualSync(new ManualSyncController(this))
{
    m_manualSync->setAfterSync([this] { return refreshDirectories(); });
    // While a manual sync runs the form is not saved.
    connect(m_manualSync, &ManualSyncController::isRunningChanged, this,
            [this] { m_profile->setSyncRunning(m_manualSync->isRunning()); });
}

BusinessSettingsController::~BusinessSettingsController() = default;

void BusinessSettingsController::init()
{
    m_profile->init();
    startDirectories();
}

void BusinessSettingsController::open()
{
    // A second call must not register the profile or start its loads again; init() takes the
    // unregistered path and does not set this flag.
    if (m_opened)
        return;
    m_opened = true;
    m_profile->open();
    startDirectories();
}

void BusinessSettingsController::startDirectories()
{
    m_staff->init();
    m_branches->init();
    m_receiptPrinter->load();
    m_identity->init();
}

void BusinessSettingsController::leave()
{
    m_profile->leave();
    shutDown();
}

void BusinessSettingsController::close()
{
    // The list's type is spelled out because the parts are pointers to different classes, from
    // which a braced list could not deduce one.
    for (Controller *part :
         std::initializer_list<Controller *>{m_profile, m_staff, m_branches, m_identity, m_manualSync})
        part->shutDown();
}

QCoro::Task<> BusinessSettingsController::refreshDirectories()
{
    // One after the other: the branches are requested only once the staff fetch has finished.
    co_await m_staff->fetchStaff();
    co_await m_branches->fetchLocations();
}
