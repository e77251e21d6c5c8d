/*
 * Turns the signed-in member's role, session names and dashboard figures into the tabs, cards,
 * tiles and menu entries the business home's views read. init copies the session's names and role,
 * then starts the memberships, currency, dashboard and sync requests, whose replies arrive later
 * in no fixed order. The lists are rebuilt from the stored role and figures on each read, so a
 * view refreshes only when the matching change signal is emitted, and the constructor chains those
 * signals. Tab keys tie the parts together: tabs, card and tile targets and view lookup use the
 * same strings. Moves to another business or the marketplace go through the shared
 * BusinessController, and close withdraws what the constructor registered.
 */
#include "business/BusinessHomeController.h"

#include "api/ApiReplies.h"
#include "api/Membership.h"
#include "core/Money.h"
#include "net/ReplyDecoder.h"

#include "business/BusinessController.h"
#include "business/BusinessDashboardSource.h"
#include "business/BusinessTabViews.h"
#include "business/SignOutAction.h"
#include "core/Observable.h"
#include "core/Services.h"
#include "net/SessionManager.h"
#include "storage/AppDatabase.h"
#include "storage/BusinessSettingsTable.h"
#include "sync/SyncEngineService.h"
#include "ui/AppColor.h"
#include "ui/RouteTable.h"

#include <QDebug>

#include <cmath>
#include <stdexcept>

namespace {

// The fields point at string literals, so the whole table can be constexpr and a pointer to one of
// its rows stays valid for the life of the program.
struct KnownTab
{
    const char *key;
    const char *label;
    const char *icon;
};

// Every tab key the business home knows, with its label and icon.
constexpr KnownTab kTabs[] = {
    {"dashboard", "Dashboard", "dashboard"},
    {"inbox", "Inbox", "chat_bubble_outline"},
    {"pos", "POS", "point_of_sale"},
    {"inventory", "Inventory", "inventory_2"},
    {"suppliers", "Suppliers", "local_shipping"},
    {"sales", "Sales", "bar_chart"},
    {"salesrep", "Sales Rep", "campaign"},
    {"quotes", "Quotes", "request_quote"},
    {"customers", "Customers", "people_outline"},
    {"campaigns", "Ad Campaigns", "campaign"},
    {"orders", "Orders", "shopping_bag"},
    {"billing", "Revenue", "account_balance_wallet"},
    {"settings", "Settings", "settings"},
};

// The known tab of the key; null for a key the business home does not know.
const KnownTab *knownTab(const QString &key)
{
    for (const KnownTab &known : kTabs) {
        if (key == QLatin1String(known.key))
            return &known;
    }
    return nullptr;
}

// Builds the map the views read for one tab. The key must be in kTabs, because the row found is
// read without a null check. A label that is not empty replaces the table's own while the icon
// stays: the sales rep's "inventory" tab reads "Listings" but keeps the "inventory_2" icon.
QVariantMap tab(const QString &key, const QString &label = {})
{
    const KnownTab *known = knownTab(key);
    return {{QStringLiteral("key"), key},
            {QStringLiteral("label"), label.isEmpty() ? QString::fromLatin1(known->label) : label},
            {QStringLiteral("icon"), QString::fromLatin1(known->icon)}};
}

// The accents of the dashboard's cards and tiles, one per card or tile.
const QColor kBlue = AppColor::accentOf(AppColor::Accent::Blue);
const QColor kTeal = AppColor::accentOf(AppColor::Accent::Teal);
const QColor kOrange = AppColor::accentOf(AppColor::Accent::Orange);
const QColor kPurple = AppColor::accentOf(AppColor::Accent::Purple);
const QColor kRed = AppColor::accentOf(AppColor::Accent::Red);
const QColor kGreen = AppColor::accentOf(AppColor::Accent::Green);
const QColor kIndigo = AppColor::accentOf(AppColor::Accent::Indigo);
const QColor kSlate = AppColor::accentOf(AppColor::Accent::Slate);

// The target is a tab key, of the kind navigateToTabKey looks up, and not a page address. The
// value arrives as finished text, so money and counts are formatted by the caller.
QVariantMap card(const QString &title, const QString &value, const QString &icon, const QString &target,
                 const QColor &accent)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("value"), value},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("target"), target},
            {QStringLiteral("accent"), accent}};
}

QVariantMap tile(const QString &label, const QString &icon, const QString &target, const QColor &accent)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("target"), target},
            {QStringLiteral("accent"), accent}};
}

// A real given for a count is cut toward zero; an absent count reads 0.
int countOf(const ReplyReader &reply, const QString &key)
{
    // The reply's numbers are read as reals, so 7.9 becomes 7 and -7.9 becomes -7.
    return static_cast<int>(std::trunc(reply.numberOr(key, 0)));
}

} // namespace

namespace RoleLabel {

QString of(const QString &role)
{
    if (role == StaffRole::admin)
        return QStringLiteral("Admin");
    if (role == StaffRole::cashier)
        return QStringLiteral("Cashier");
    if (role == StaffRole::inventoryManager)
        return QStringLiteral("Inventory Manager");
    if (role == StaffRole::salesRep)
        return QStringLiteral("Sales Rep");
    // The comparisons above are exact and case-sensitive, so the owner's "merchant" ends here and
    // is shown in lower case, as is an empty role.
    return role;
}

QColor colorOf(const QString &role)
{
    if (role == StaffRole::admin)
        return kBlue;
    if (role == StaffRole::cashier)
        return kTeal;
    if (role == StaffRole::inventoryManager)
        return kOrange;
    if (role == StaffRole::salesRep)
        return kPurple;
    // The owner's role and any unlisted one share this grey, which none of the dashboard's cards
    // or tiles use.
    return AppColor::accentOf(AppColor::Accent::Grey);
}

} // namespace RoleLabel

// The context keeps no copy of the values: its getters ask the home each time. It therefore has to
// relay both signals, since the role comes with userRoleChanged and the currency, subdomain,
// affiliate code and staff id with figuresChanged. A new getter backed by another signal needs its
// own connection here.
BusinessHomeContext::BusinessHomeContext(BusinessHomeController *home) : BusinessContext(home), m_home(home)
{
    connect(home, &BusinessHomeController::userRoleChanged, this, &BusinessContext::contextChanged);
    connect(home, &BusinessHomeController::figuresChanged, this, &BusinessContext::contextChanged);
}

BusinessHomeController::BusinessHomeController(QObject *parent) : Controller(parent)
{
    // Either the application's shared instance or a new one owned by this controller. It has to be
    // set before the membership connection below and before init, which use it without a check.
    m_businessController = BusinessController::acquire(this);
    m_context = new BusinessHomeContext(this);
    Services::add<BusinessContext>(m_context);

    // The cards depend on both the role, which picks them, and the figures, which fill them, so
    // either change has to announce them.
    connect(this, &BusinessHomeController::userRoleChanged, this, &BusinessHomeController::cardsChanged);
    connect(this, &BusinessHomeController::figuresChanged, this, &BusinessHomeController::cardsChanged);
    // A role change can move the current tab even when selectedIndex stays the same, because the
    // index is clamped to the new role's tabs and the same position may hold another key.
    connect(this, &BusinessHomeController::userRoleChanged, this, &BusinessHomeController::currentTabChanged);
    connect(this, &BusinessHomeController::selectedIndexChanged, this, &BusinessHomeController::currentTabChanged);

    connect(m_businessController, &BusinessMemberships::membershipsChanged, this,
            &BusinessHomeController::membershipEntriesChanged);

    // The engine is looked up once, here. Without one, m_sync stays null and the sync getters
    // report an idle state; an engine registered later is not picked up by this controller.
    if (auto *engine = Services::find<SyncEngineService>()) {
        m_sync = engine;
        connect(engine, &SyncStatusSource::isSyncingChanged, this, &BusinessHomeController::syncChanged);
        connect(engine, &SyncStatusSource::progressChanged, this, &BusinessHomeController::syncChanged);
    }
}

BusinessHomeController::~BusinessHomeController()
{
    // Covers a controller destroyed without close. It runs in the destructor's body, before the
    // base class is torn down.
    Services::remove<BusinessContext>({}, m_context);
}

void BusinessHomeController::init()
{
    // The session's values are set before any request starts, so the views have the names and the
    // role's tabs without waiting for the network.
    assignAndNotify(this, m_businessName, SessionManager::getBusinessName(), &BusinessHomeController::namesChanged);
    assignAndNotify(this, m_userRole, SessionManager::getUserRole(), &BusinessHomeController::userRoleChanged);
    assignAndNotify(this, m_userName, SessionManager::getUserName(), &BusinessHomeController::namesChanged);

    m_businessController->fetchMemberships();
    // The currency read and the dashboard request run side by side and may finish in either order;
    // m_dashboardGaveCurrency and m_settingsCurrency make the outcome the same both ways.
    launch(loadSettingsCurrency(SessionManager::getBusinessId()), QStringLiteral("Reading the business currency"));
    launch(fetchDashboardStats(), QStringLiteral("Fetching dashboard stats"));
    startForcedPull(QStringLiteral("Failed to trigger background sync onInit: "));
}

void BusinessHomeController::close()
{
    Services::remove<BusinessContext>({}, m_context);
    // Passing this lets the release tell ownership apart: an instance made by this controller is
    // forgotten, while the application's shared one stays registered for the other screens.
    BusinessController::release(this);
}

QVariantList BusinessHomeController::visibleTabs() const
{
    return tabsFor(m_userRole);
}

QVariantList BusinessHomeController::tabsFor(const QString &role)
{
    // The sales rep returns early because this is the one role with a relabelled tab; the other
    // roles are plain key lists that take their labels from kTabs.
    if (role == StaffRole::salesRep)
        return {tab(QStringLiteral("dashboard")), tab(QStringLiteral("inventory"), QStringLiteral("Listings")),
                tab(QStringLiteral("sales")), tab(QStringLiteral("billing"))};
    QStringList keys;
    // The order of the keys is the order of the tabs, and selectedIndex counts along it. The last
    // branch serves the admin, the owner and any role not named above, including the empty role
    // held before init. Every key listed must also be in kTabs.
    if (role == StaffRole::cashier)
        keys = {"dashboard", "inbox", "pos", "orders", "quotes"};
    else if (role == StaffRole::inventoryManager)
        keys = {"dashboard", "inbox", "pos", "inventory", "suppliers", "customers", "orders", "quotes"};
    else
        keys = {"dashboard", "inbox",     "pos",    "inventory", "suppliers", "sales",   "salesrep",
                "quotes",    "customers", "campaigns", "orders", "billing",   "settings"};
    QVariantList tabs;
    for (const QString &key : keys)
        tabs << tab(key);
    return tabs;
}

int BusinessHomeController::clampIndex(int index, int count)
{
    // std::clamp needs its lower bound to be no greater than its upper one, and a count of 0 would
    // make the upper bound -1. Otherwise an index of 12 with 5 tabs gives 4, and -3 gives 0.
    if (count <= 0)
        return 0;
    return std::clamp(index, 0, count - 1);
}

int BusinessHomeController::currentIndex() const
{
    // The stored index can outlive the role it was chosen under. With 12 selected on the full list
    // ("settings"), a change to cashier leaves five tabs and this returns 4, "quotes".
    return clampIndex(m_selectedIndex, static_cast<int>(visibleTabs().size()));
}

QString BusinessHomeController::currentTabKey() const
{
    const QVariantList tabs = visibleTabs();
    // For an empty list currentIndex returns 0, which at() does not accept, so the fallback key
    // has to be returned first.
    if (tabs.isEmpty())
        return QStringLiteral("dashboard");
    return tabs.at(currentIndex()).toMap().value(QStringLiteral("key")).toString();
}

QUrl BusinessHomeController::viewFor(const QString &key)
{
    // The dashboard is answered before the registry is asked, so a view registered under that key
    // would not be used. Unknown keys are turned away next, which leaves the placeholder to known
    // keys alone.
    if (key == QLatin1String("dashboard"))
        return modulePage(QStringLiteral("business/DashboardTab.qml"));
    if (!knownTab(key))
        return {};
    const QUrl registered = BusinessTabViews::find(key);
    return registered.isEmpty() ? modulePage(QStringLiteral("business/BusinessTabPlaceholder.qml")) : registered;
}

QString BusinessHomeController::_initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Trimming first guarantees that the first and last parts are not empty, even with several
    // spaces inside the name. "ana maria lopez" gives "AL", and a single word gives one letter.
    const QStringList parts = trimmed.split(QLatin1Char(' '));
    QString letters = parts.first().left(1);
    if (parts.size() > 1)
        letters += parts.last().left(1);
    return letters.toUpper();
}

QString BusinessHomeController::shownUserName() const
{
    return m_userName.isEmpty() ? QStringLiteral("User") : m_userName;
}

QString BusinessHomeController::appBarTitle() const
{
    return m_businessName.isEmpty() ? QStringLiteral("Business") : m_businessName;
}

QString BusinessHomeController::drawerTitle() const
{
    return m_businessName.isEmpty() ? QStringLiteral("Business Portal") : m_businessName;
}

QString BusinessHomeController::greetingName() const
{
    if (m_userName.isEmpty())
        return QStringLiteral("there");
    // Takes the text before the first space, so "Ana Lopez" is greeted as "Ana".
    return m_userName.section(QLatin1Char(' '), 0, 0);
}

QString BusinessHomeController::businessLine() const
{
    return m_businessName.isEmpty() ? QStringLiteral("Your business dashboard") : m_businessName;
}

QVariantList BusinessHomeController::cards(bool wide) const
{
    // The dashboard's figures come in major units.
    const auto money = [this](double amount) { return Money::fromMajor(amount, m_businessCurrency).grouped(); };
    // The sales rep has a separate set built from the affiliate figures, and returns here so that
    // canAccessSales and canAccessInventory, which are also true for this role, add no
    // business-wide cards below.
    if (isSalesRep())
        return {card(QStringLiteral("Today's Affiliate Earnings"), money(m_todaysAffiliateEarnings),
                     Money::iconFor(m_businessCurrency), QStringLiteral("billing"), kGreen),
                card(QStringLiteral("Affiliate Sales"), QString::number(m_affiliateSalesCount),
                     QStringLiteral("bar_chart"), QStringLiteral("sales"), kBlue),
                card(QStringLiteral("Affiliate Listings"), QString::number(m_affiliateListingsCount),
                     QStringLiteral("inventory_2"), QStringLiteral("inventory"), kPurple)};
    // The owner's dashboard is an admin's.
    const bool admin = isAdmin() || m_userRole == StaffRole::merchant;
    // The capability getters are false for the owner, which is why each test also accepts admin. A
    // cashier ends up with sales, orders and quotes; an inventory manager with orders, inventory
    // and quotes; an admin or owner with all five on a narrow page and four on a wide one.
    QVariantList list;
    if (canAccessSales() || isCashier() || admin)
        list << card(QStringLiteral("Today's Sales"), money(m_todaysSales), QStringLiteral("receipt_long"),
                     QStringLiteral("sales"), kGreen);
    if (admin || isInventoryManager() || isCashier())
        list << card(QStringLiteral("Active Orders"), QString::number(m_activeOrders), QStringLiteral("shopping_bag"),
                     QStringLiteral("orders"), kBlue);
    if (canAccessInventory() || admin)
        list << card(QStringLiteral("Inventory Items"), QString::number(m_inventoryCount),
                     QStringLiteral("inventory_2"), QStringLiteral("inventory"), kPurple);
    if (canAccessPOS() || admin)
        list << card(QStringLiteral("Pending Quotes"), QString::number(m_pendingQuotes),
                     QStringLiteral("request_quote"), QStringLiteral("quotes"), kOrange);
    if (admin && !wide)
        list << card(QStringLiteral("Active Staff"), QString::number(m_activeStaff), QStringLiteral("people_outline"),
                     QStringLiteral("salesrep"), kTeal);
    return list;
}

QVariantList BusinessHomeController::quickActions() const
{
    if (isSalesRep())
        return {tile(QStringLiteral("Affiliate Listings"), QStringLiteral("inventory_2"), QStringLiteral("inventory"),
                     kPurple),
                tile(QStringLiteral("Revenue & Commissions"), QStringLiteral("account_balance_wallet"),
                     QStringLiteral("billing"), kGreen),
                tile(QStringLiteral("Sales History"), QStringLiteral("bar_chart"), QStringLiteral("sales"), kBlue)};
    // The owner's tiles are an admin's.
    const bool admin = isAdmin() || m_userRole == StaffRole::merchant;
    // The order of the tests is the order of the tiles. A cashier gets Open POS, Orders and View
    // Quotes; an inventory manager also gets Add Listing and Restock; an admin or owner gets all
    // eight. No figure is read here, so a role change is the only reason to rebuild the list.
    QVariantList list;
    if (canAccessPOS() || admin)
        list << tile(QStringLiteral("Open POS"), QStringLiteral("point_of_sale"), QStringLiteral("pos"), kTeal);
    if (canAccessInventory() || admin)
        list << tile(QStringLiteral("Add Listing"), QStringLiteral("add_box"), QStringLiteral("inventory"), kPurple);
    if (canAccessPOS() || admin)
        list << tile(QStringLiteral("Orders"), QStringLiteral("shopping_bag"), QStringLiteral("orders"), kBlue);
    if (canAccessPOS() || admin)
        list << tile(QStringLiteral("View Quotes"), QStringLiteral("request_quote"), QStringLiteral("quotes"), kOrange);
    if (canAccessSuppliers() || admin)
        list << tile(QStringLiteral("Restock"), QStringLiteral("local_shipping"), QStringLiteral("suppliers"), kRed);
    if (canAccessSales() || admin)
        list << tile(QStringLiteral("Sales Report"), QStringLiteral("bar_chart"), QStringLiteral("sales"), kGreen);
    if (canAccessSales() || admin)
        list << tile(QStringLiteral("Sales Rep"), QStringLiteral("campaign"), QStringLiteral("salesrep"), kIndigo);
    if (admin)
        list << tile(QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("settings"), kSlate);
    return list;
}

bool BusinessHomeController::isSyncing() const
{
    // m_sync is a QPointer, so it turns null if the engine is destroyed and this then reads as not
    // syncing.
    return m_sync && m_sync->isSyncing();
}

double BusinessHomeController::syncProgress() const
{
    return m_sync ? m_sync->progress() : 0.0;
}

QString BusinessHomeController::bannerText(double progress)
{
    // The fraction is cut, not rounded, so 0.756 shows 75% and 0.999 shows 99%: 100% appears only
    // once the progress reaches 1.
    const int percent = static_cast<int>(std::trunc(progress * 100));
    return QStringLiteral("Syncing business data... ") + QString::number(percent) + QStringLiteral("%");
}

QVariantMap BusinessHomeController::membershipEntry(const QVariantMap &membership)
{
    const Membership record = Membership::from(membership);
    // The "biz_" prefix keeps business ids apart from the menu's fixed values "marketplace" and
    // "logout". chooseMenuValue strips it again, so the two must change together.
    return {{QStringLiteral("value"), QStringLiteral("biz_") + record.businessId},
            {QStringLiteral("title"), record.name.value_or(QStringLiteral("Unknown"))},
            {QStringLiteral("roleLabel"), RoleLabel::of(record.role)},
            {QStringLiteral("active"), record.active}};
}

QVariantList BusinessHomeController::membershipEntries() const
{
    QVariantList entries;
    for (const QVariant &membership : m_businessController->memberships())
        entries << membershipEntry(membership.toMap());
    return entries;
}

void BusinessHomeController::chooseMenuValue(const QString &value)
{
    if (value == QLatin1String("marketplace"))
        goToMarketplace();
    else if (value == QLatin1String("logout"))
        logout();
    else if (value.startsWith(QLatin1String("biz_")))
        switchBusiness(value.mid(4));
}

void BusinessHomeController::onTabTapped(int index)
{
    // An index out of range is refused rather than clamped, so a stray tap keeps the present tab.
    if (index < 0 || index >= visibleTabs().size())
        return;
    assignAndNotify(this, m_selectedIndex, index, &BusinessHomeController::selectedIndexChanged);
}

void BusinessHomeController::navigateToTabKey(const QString &key)
{
    // The position is searched for because it depends on the role: "orders" is at 3 for a cashier
    // and at 6 for an inventory manager. A key the role has no tab for leaves the selection
    // unchanged.
    const QVariantList tabs = visibleTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).toMap().value(QStringLiteral("key")).toString() == key) {
            assignAndNotify(this, m_selectedIndex, i, &BusinessHomeController::selectedIndexChanged);
            return;
        }
    }
}

void BusinessHomeController::goToMarketplace()
{
    // The lambda takes the controller as a parameter instead of capturing it: parameters are kept
    // in the coroutine's frame, while captures live in the temporary lambda object, which is gone
    // before a suspended coroutine resumes.
    launch(
        [](BusinessHomeController *self) -> QCoro::Task<> {
            co_await self->guarded(self->m_businessController->switchBusinessAsync(std::nullopt));
        }(this),
        QStringLiteral("Going to the marketplace"));
}

void BusinessHomeController::switchBusiness(const QString &businessId)
{
    // The id is passed by value for the same reason as the controller pointer: the caller's string
    // may be gone by the time the coroutine resumes.
    launch(
        [](BusinessHomeController *self, QString id) -> QCoro::Task<> {
            co_await self->guarded(self->m_businessController->switchBusinessAsync(id));
            // Still here: the switch failed; the figures are asked for again.
            self->launch(self->fetchDashboardStats(), QStringLiteral("Fetching dashboard stats"));
        }(this, businessId),
        QStringLiteral("Switching business"));
}

void BusinessHomeController::logout()
{
    if (auto *signOut = Services::find<SignOutAction>())
        signOut->signOut();
    else
        qWarning() << "No sign-out is registered";
}

QCoro::Task<> BusinessHomeController::fetchDashboardStats()
{
    try {
        auto *source = Services::find<BusinessDashboardSource>();
        // Raised inside the try so that a missing source ends in the same log line as a failed
        // request, and the caller sees no exception.
        if (!source)
            throw std::runtime_error("no dashboard source is registered");
        const ApiResult<QVariant> stats = ApiReplies::read(co_await guarded(source->getDashboardStats()));
        // A refused reply, like one without data, returns before anything is written, so the
        // figures already shown stay.
        if (!stats.ok())
            co_return;
        const QVariant data = stats.value();
        if (!data.isValid() || data.isNull())
            co_return;
        if (data.typeId() != QMetaType::QVariantMap)
            throw std::runtime_error("\"data\" is not an object");
        applyDashboard(data.toMap());
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("Error fetching dashboard stats: ") + QString::fromUtf8(e.what());
    }
}

void BusinessHomeController::applyDashboard(const QVariantMap &data)
{
    // Each figure is set as soon as it is read: a value of the wrong kind
    // stops the update there and leaves the later figures as they were.
    const ReplyReader reply(data, QStringLiteral("dashboard"));
    // Each setFigure call announces its own change and is silent when the value is equal, so one
    // reply can emit figuresChanged several times and an identical reply not at all. Absent
    // numbers become 0 and absent texts empty; they do not keep the previous value.
    setFigure(m_todaysSales, reply.numberOr(QStringLiteral("todays_sales"), 0));
    setFigure(m_inventoryCount, countOf(reply, QStringLiteral("inventory_count")));
    setFigure(m_pendingQuotes, countOf(reply, QStringLiteral("pending_quotes")));
    setFigure(m_activeOrders, countOf(reply, QStringLiteral("active_orders")));
    setFigure(m_activeStaff, countOf(reply, QStringLiteral("active_staff")));
    const std::optional<QString> currency = reply.optionalText(QStringLiteral("business_currency"));
    // Records whether this reply named a currency, so that a settings read finishing later knows
    // if it may replace the one shown. Each reply sets it anew, and one without a currency goes
    // back to the settings' value.
    m_dashboardGaveCurrency = currency.has_value();
    setFigure(m_businessCurrency, currency.value_or(fallbackCurrency()));
    setFigure(m_businessSubdomain, reply.optionalText(QStringLiteral("business_subdomain")).value_or(QString()));
    setFigure(m_todaysAffiliateEarnings, reply.numberOr(QStringLiteral("todays_affiliate_earnings"), 0));
    setFigure(m_affiliateSalesCount, countOf(reply, QStringLiteral("total_affiliate_sales_count")));
    setFigure(m_affiliateListingsCount, countOf(reply, QStringLiteral("affiliate_listings_count")));
    setFigure(m_affiliateCode, reply.optionalText(QStringLiteral("affiliate_code")).value_or(QString()));
    setFigure(m_staffId, reply.optionalText(QStringLiteral("staff_id")).value_or(QString()));
}

QString BusinessHomeController::fallbackCurrency() const
{
    // The settings' currency is used once it has been read, and "USD" until then.
    return m_settingsCurrency.value_or(QStringLiteral("USD"));
}

// The id is taken by value because the coroutine still needs it after suspending, when a reference
// to the caller's temporary would dangle.
QCoro::Task<> BusinessHomeController::loadSettingsCurrency(QString businessId)
{
    auto *db = Services::find<AppDatabase>();
    if (!db || businessId.isEmpty())
        co_return;
    try {
        const BusinessSettingsTable &t = db->businessSettings();
        const QList<LocalBusinessSetting> rows = co_await guarded(db->get(t.select().where(t.id == businessId)));
        // A missing row and a null or empty currency are treated alike: m_settingsCurrency stays
        // unset and the fallback remains "USD".
        if (rows.isEmpty() || !rows.first().defaultCurrency || rows.first().defaultCurrency->isEmpty())
            co_return;
        // Kept even when the dashboard's currency is on show, because a later reply without one
        // falls back to it. If the settings say EUR and the dashboard said GHS, GHS stays; if the
        // dashboard named none, EUR replaces USD.
        m_settingsCurrency = *rows.first().defaultCurrency;
        if (!m_dashboardGaveCurrency)
            setFigure(m_businessCurrency, *m_settingsCurrency);
    } catch (const storage::DatabaseError &e) {
        qDebug().noquote() << "Reading the business settings failed:" << e.what();
    }
}
