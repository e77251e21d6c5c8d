#pragma once

#include "ui/AppColor.h"
#include "ui/BusinessContext.h"
#include "ui/Controller.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class BusinessController;
class SyncStatusSource;

// The staff role values and how the shell shows them.
namespace StaffRole {
inline const QString admin = QStringLiteral("ADMIN");
inline const QString cashier = QStringLiteral("CASHIER");
inline const QString inventoryManager = QStringLiteral("INVENTORY_MANAGER");
inline const QString salesRep = QStringLiteral("SALES_REP");
// The business's owner: every tab, and on the dashboard the same cards and
// tiles as an admin, though none of the capability getters.
inline const QString merchant = QStringLiteral("merchant");
} // namespace StaffRole

namespace RoleLabel {
// "Admin", "Cashier", "Inventory Manager", "Sales Rep"; any other role as it is.
QString of(const QString &role);
QColor colorOf(const QString &role);
} // namespace RoleLabel

// The business home: the member's business, name and role, the open tab, the
// day's figures, and the moves out of the business (another business, the
// marketplace, sign-out).
class BusinessHomeController : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the navigator")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString businessName READ businessName NOTIFY namesChanged)
    Q_PROPERTY(QString userRole READ userRole NOTIFY userRoleChanged)
    Q_PROPERTY(QString role READ userRole NOTIFY userRoleChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY namesChanged)

    Q_PROPERTY(double todaysSales READ todaysSales NOTIFY figuresChanged)
    Q_PROPERTY(int inventoryCount READ inventoryCount NOTIFY figuresChanged)
    Q_PROPERTY(int pendingQuotes READ pendingQuotes NOTIFY figuresChanged)
    Q_PROPERTY(int activeOrders READ activeOrders NOTIFY figuresChanged)
    Q_PROPERTY(int activeStaff READ activeStaff NOTIFY figuresChanged)
    Q_PROPERTY(QString businessCurrency READ businessCurrency NOTIFY figuresChanged)
    Q_PROPERTY(QString businessSubdomain READ businessSubdomain NOTIFY figuresChanged)
    Q_PROPERTY(double todaysAffiliateEarnings READ todaysAffiliateEarnings NOTIFY figuresChanged)
    Q_PROPERTY(int affiliateSalesCount READ affiliateSalesCount NOTIFY figuresChanged)
    Q_PROPERTY(int affiliateListingsCount READ affiliateListingsCount NOTIFY figuresChanged)
    Q_PROPERTY(QString affiliateCode READ affiliateCode NOTIFY figuresChanged)
    Q_PROPERTY(QString staffId READ staffId NOTIFY figuresChanged)
    Q_PROPERTY(BusinessController *businessController READ businessController CONSTANT)

    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY userRoleChanged)
    Q_PROPERTY(bool isCashier READ isCashier NOTIFY userRoleChanged)
    Q_PROPERTY(bool isInventoryManager READ isInventoryManager NOTIFY userRoleChanged)
    Q_PROPERTY(bool isSalesRep READ isSalesRep NOTIFY userRoleChanged)
    Q_PROPERTY(bool canAccessSales READ canAccessSales NOTIFY userRoleChanged)
    Q_PROPERTY(bool canAccessSuppliers READ canAccessSuppliers NOTIFY userRoleChanged)
    Q_PROPERTY(bool canAccessInventory READ canAccessInventory NOTIFY userRoleChanged)
    Q_PROPERTY(bool canAccessPOS READ canAccessPOS NOTIFY userRoleChanged)

    // What the views show, computed here.
    Q_PROPERTY(QVariantList visibleTabs READ visibleTabs NOTIFY userRoleChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentTabChanged)
    Q_PROPERTY(QString currentTabKey READ currentTabKey NOTIFY currentTabChanged)
    Q_PROPERTY(QUrl currentTabView READ currentTabView NOTIFY currentTabChanged)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY userRoleChanged)
    Q_PROPERTY(QColor roleColor READ roleColor NOTIFY userRoleChanged)
    // The business home's own dark slate bar, the same in both schemes, with
    // white on it.
    Q_PROPERTY(QColor appBarColor READ appBarColor CONSTANT)
    Q_PROPERTY(QColor onAppBarColor READ onAppBarColor CONSTANT)
    Q_PROPERTY(QString initials READ initials NOTIFY namesChanged)
    Q_PROPERTY(QString shownUserName READ shownUserName NOTIFY namesChanged)
    Q_PROPERTY(QString appBarTitle READ appBarTitle NOTIFY namesChanged)
    Q_PROPERTY(QString drawerTitle READ drawerTitle NOTIFY namesChanged)
    Q_PROPERTY(QString greetingName READ greetingName NOTIFY namesChanged)
    Q_PROPERTY(QString businessLine READ businessLine NOTIFY namesChanged)
    Q_PROPERTY(QVariantList wideCards READ wideCards NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList narrowCards READ narrowCards NOTIFY cardsChanged)
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY userRoleChanged)
    // The avatar menu's membership entries: {"value": "biz_" + id, "title",
    // "roleLabel", "active"}, every membership the open business included.
    Q_PROPERTY(QVariantList membershipEntries READ membershipEntries NOTIFY membershipEntriesChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY syncChanged)
    Q_PROPERTY(double syncProgress READ syncProgress NOTIFY syncChanged)
    Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY syncChanged)

public:
    explicit BusinessHomeController(QObject *parent = nullptr);
    ~BusinessHomeController() override;

    void init() override;
    void close() override;

    int selectedIndex() const { return m_selectedIndex; }
    QString businessName() const { return m_businessName; }
    QString userRole() const { return m_userRole; }
    QString userName() const { return m_userName; }

    double todaysSales() const { return m_todaysSales; }
    int inventoryCount() const { return m_inventoryCount; }
    int pendingQuotes() const { return m_pendingQuotes; }
    int activeOrders() const { return m_activeOrders; }
    int activeStaff() const { return m_activeStaff; }
    QString businessCurrency() const { return m_businessCurrency; }
    QString businessSubdomain() const { return m_businessSubdomain; }
    double todaysAffiliateEarnings() const { return m_todaysAffiliateEarnings; }
    int affiliateSalesCount() const { return m_affiliateSalesCount; }
    int affiliateListingsCount() const { return m_affiliateListingsCount; }
    QString affiliateCode() const { return m_affiliateCode; }
    QString staffId() const { return m_staffId; }
    BusinessController *businessController() const { return m_businessController; }

    bool isAdmin() const { return m_userRole == StaffRole::admin; }
    bool isCashier() const { return m_userRole == StaffRole::cashier; }
    bool isInventoryManager() const { return m_userRole == StaffRole::inventoryManager; }
    bool isSalesRep() const { return m_userRole == StaffRole::salesRep; }
    bool canAccessSales() const { return isAdmin() || isSalesRep(); }
    bool canAccessSuppliers() const { return isAdmin() || isInventoryManager(); }
    bool canAccessInventory() const { return isAdmin() || isInventoryManager() || isSalesRep(); }
    bool canAccessPOS() const { return isAdmin() || isCashier() || isInventoryManager(); }

    // The role's tabs, each {"key", "label", "icon"}, computed on every read.
    QVariantList visibleTabs() const;
    static QVariantList tabsFor(const QString &role);
    // selectedIndex clamped to the visible tabs (never written back).
    int currentIndex() const;
    QString currentTabKey() const;
    QUrl currentTabView() const { return viewFor(currentTabKey()); }
    // The view of a tab key: the dashboard, a registered view, the shared
    // placeholder for a known key nobody registered yet, nothing for an
    // unknown key (an empty box).
    static QUrl viewFor(const QString &key);
    static int clampIndex(int index, int count);

    QString roleLabel() const { return RoleLabel::of(m_userRole); }
    QColor roleColor() const { return RoleLabel::colorOf(m_userRole); }
    static QColor appBarColor() { return AppColor::appBar(); }
    static QColor onAppBarColor() { return AppColor::onAppBar(); }
    QString initials() const { return _initials(m_userName); }
    static QString _initials(const QString &name);
    QString shownUserName() const;
    QString appBarTitle() const;
    QString drawerTitle() const;
    QString greetingName() const;
    QString businessLine() const;
    Q_INVOKABLE static QString membershipRoleLabel(const QString &role) { return RoleLabel::of(role); }

    // The figure cards: wide pages leave out ADMIN's "Active Staff".
    QVariantList cards(bool wide) const;
    QVariantList wideCards() const { return cards(true); }
    QVariantList narrowCards() const { return cards(false); }
    QVariantList quickActions() const;

    bool isSyncing() const;
    double syncProgress() const;
    QString syncBannerText() const { return bannerText(syncProgress()); }
    static QString bannerText(double progress);

    QVariantList membershipEntries() const;
    static QVariantMap membershipEntry(const QVariantMap &membership);
    // An avatar menu choice: "marketplace", "logout" or "biz_" + a business id.
    Q_INVOKABLE void chooseMenuValue(const QString &value);

    Q_INVOKABLE void onTabTapped(int index);
    Q_INVOKABLE void navigateToTabKey(const QString &key);
    Q_INVOKABLE void goToMarketplace();
    Q_INVOKABLE void switchBusiness(const QString &businessId);
    Q_INVOKABLE void logout();

    // The dashboard request; never raises.
    QCoro::Task<> fetchDashboardStats();

Q_SIGNALS:
    void selectedIndexChanged();
    void namesChanged();
    void userRoleChanged();
    void figuresChanged();
    void cardsChanged();
    void currentTabChanged();
    void syncChanged();
    void membershipEntriesChanged();

private:
    QCoro::Task<> loadSettingsCurrency(QString businessId);
    void applyDashboard(const QVariantMap &data);
    template<class T>
    void setFigure(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT figuresChanged();
    }
    QString fallbackCurrency() const;

    int m_selectedIndex = 0;
    QString m_businessName;
    QString m_userRole;
    QString m_userName;
    double m_todaysSales = 0;
    int m_inventoryCount = 0;
    int m_pendingQuotes = 0;
    int m_activeOrders = 0;
    int m_activeStaff = 0;
    QString m_businessCurrency = QStringLiteral("USD");
    QString m_businessSubdomain;
    double m_todaysAffiliateEarnings = 0;
    int m_affiliateSalesCount = 0;
    int m_affiliateListingsCount = 0;
    QString m_affiliateCode;
    QString m_staffId;
    // The business settings' currency kept by the pull, once read.
    std::optional<QString> m_settingsCurrency;
    bool m_dashboardGaveCurrency = false;

    BusinessController *m_businessController = nullptr;
    BusinessContext *m_context = nullptr;
    QPointer<SyncStatusSource> m_sync;
};

// The open business as other folders read it (BusinessContext), answered by
// the business home's controller while its page is shown.
class BusinessHomeContext : public BusinessContext
{
    Q_OBJECT
public:
    explicit BusinessHomeContext(BusinessHomeController *home);

    QString userRole() const override { return m_home ? m_home->userRole() : QString(); }
    QString businessCurrency() const override
    {
        return m_home ? m_home->businessCurrency() : QStringLiteral("USD");
    }
    QString businessSubdomain() const override { return m_home ? m_home->businessSubdomain() : QString(); }
    QString affiliateCode() const override { return m_home ? m_home->affiliateCode() : QString(); }
    QString staffId() const override { return m_home ? m_home->staffId() : QString(); }

    // Edits of the settings tab not yet saved, kept while another tab is
    // shown so that coming back finds them; they go with this business home.
    QVariantMap settingsDraft;

private:
    QPointer<BusinessHomeController> m_home;
};
