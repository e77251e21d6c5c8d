#include "ui/Navigator.h"

#include <QDebug>
#include <QQmlEngine>

#include <QCoroSignal>

// One page of the stack. `finished` fires once, when the page leaves the stack,
// with the value it was popped with.
struct Navigator::Entry
{
    QString route;
    QVariant arguments;
    Page page;
    // Guarded: a controller may die with another page's item before this
    // entry goes, and must then read as gone, not as freed memory.
    QPointer<Controller> controller;
    std::shared_ptr<QObject> resultChannel;
    QVariant result;
    bool adopted = false;
};

namespace {

// A small signal carrier for pushForResult.
class ResultSignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void done(const QVariant &result);
};

} // namespace

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator::~Navigator() = default;

Navigator &Navigator::instance()
{
    static Navigator *navigator = new Navigator;
    return *navigator;
}

Navigator *Navigator::create(QQmlEngine *, QJSEngine *)
{
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void Navigator::setRoutes(QHash<QString, PageFactory> routes)
{
    m_routes = std::move(routes);
}

bool Navigator::hasRoute(const QString &route) const
{
    return m_routes.contains(QUrl(route).path());
}

std::unique_ptr<Navigator::Entry> Navigator::build(const QString &route, const QVariant &arguments)
{
    // A route name may carry a query ("/marketplace-listing-detail?ref=AB12").
    const QUrl url(route);
    const QString path = url.path();
    const auto factory = m_routes.constFind(path);
    if (factory == m_routes.constEnd()) {
        qWarning().noquote() << "Unknown route:" << route;
        return nullptr;
    }
    auto entry = std::make_unique<Entry>();
    entry->route = path;
    entry->arguments = arguments;
    entry->page = (*factory)(arguments, QUrlQuery(url));
    entry->controller = entry->page.controller;
    if (entry->controller)
        entry->controller->setRoute(arguments, QUrlQuery(url));
    entry->resultChannel = std::make_shared<ResultSignal>();
    return entry;
}

void Navigator::show(Entry &added, const QString &from, ViewRequest request)
{
    // Everything is read before init(): a controller may navigate from its
    // init step (a sign-out replaces the whole stack), which can release
    // this very entry.
    const QUrl qml = added.page.qml;
    const QPointer<Controller> controller = added.controller;
    const Transition transition = added.page.transition;
    const QString route = added.route;
    Q_EMIT(this->*request)(qml, controller, transition);
    Q_EMIT stackChanged();
    Q_EMIT navigated(from, route);
    if (controller)
        controller->init();
}

void Navigator::release(std::unique_ptr<Entry> entry, const QVariant &result,
                        const std::vector<std::unique_ptr<Entry>> *remaining)
{
    Controller *controller = entry->controller;
    auto holds = [controller](const std::unique_ptr<Entry> &e) { return e && e->controller == controller; };
    const bool stillShown = controller
        && (std::any_of(m_stack.begin(), m_stack.end(), holds)
            || (remaining && std::any_of(remaining->begin(), remaining->end(), holds)));
    if (entry->page.unregister)
        entry->page.unregister();
    if (controller && !stillShown) {
        controller->shutDown();
        // An adopted controller dies with its page item, after the exit
        // transition; otherwise nothing shows it any more.
        if (!entry->adopted)
            controller->deleteLater();
    }
    Q_EMIT static_cast<ResultSignal *>(entry->resultChannel.get())->done(result);
}

void Navigator::releaseAll(std::vector<std::unique_ptr<Entry>> old)
{
    // Top first, as pages leave; the lowest holder of a shared controller
    // (its owner) is released last.
    while (!old.empty()) {
        auto entry = std::move(old.back());
        old.pop_back();
        release(std::move(entry), {}, &old);
    }
}

void Navigator::push(const QString &route, const QVariant &arguments)
{
    auto entry = build(route, arguments);
    if (!entry)
        return;
    const QString from = currentRoute();
    Entry &added = *entry;
    m_stack.push_back(std::move(entry));
    show(added, from, &Navigator::pushRequested);
}

void Navigator::pushPage(const QString &name, Page page, const QVariant &arguments)
{
    auto entry = std::make_unique<Entry>();
    entry->route = name;
    entry->arguments = arguments;
    entry->page = std::move(page);
    entry->controller = entry->page.controller;
    entry->resultChannel = std::make_shared<ResultSignal>();
    const QString from = currentRoute();
    Entry &added = *entry;
    m_stack.push_back(std::move(entry));
    show(added, from, &Navigator::pushRequested);
}

void Navigator::replace(const QString &route, const QVariant &arguments)
{
    if (!hasRoute(route)) {
        qWarning().noquote() << "Unknown route:" << route;
        return;
    }
    const QString from = currentRoute();
    // The page goes before its successor is built, so a screen replaced by
    // itself starts with a fresh controller.
    if (!m_stack.empty()) {
        auto old = std::move(m_stack.back());
        m_stack.pop_back();
        release(std::move(old), {});
    }
    auto entry = build(route, arguments);
    Entry &added = *entry;
    m_stack.push_back(std::move(entry));
    show(added, from, &Navigator::replaceRequested);
}

void Navigator::replaceAll(const QString &route, const QVariant &arguments)
{
    if (!hasRoute(route)) {
        qWarning().noquote() << "Unknown route:" << route;
        return;
    }
    const QString from = currentRoute();
    auto old = std::move(m_stack);
    m_stack.clear();
    releaseAll(std::move(old));
    auto entry = build(route, arguments);
    Entry &added = *entry;
    m_stack.push_back(std::move(entry));
    show(added, from, &Navigator::replaceAllRequested);
}

void Navigator::pop(const QVariant &result)
{
    // The first page cannot be popped: there would be nothing to show.
    if (m_stack.size() < 2)
        return;
    const QString from = currentRoute();
    auto old = std::move(m_stack.back());
    m_stack.pop_back();
    release(std::move(old), result);
    Q_EMIT popRequested();
    Q_EMIT stackChanged();
    Q_EMIT navigated(from, currentRoute());
}

QCoro::Task<QVariant> Navigator::pushForResult(const QString &route, const QVariant &arguments)
{
    push(route, arguments);
    if (m_stack.empty() || m_stack.back()->route != QUrl(route).path())
        co_return QVariant{};
    // The page may be gone before the (queued) result reaches us: keep the
    // channel alive for the wait.
    const auto channel = std::static_pointer_cast<ResultSignal>(m_stack.back()->resultChannel);
    const QVariant result = co_await qCoro(channel.get(), &ResultSignal::done);
    co_return result;
}

QStringList Navigator::stack() const
{
    QStringList routes;
    for (const auto &e : m_stack)
        routes << e->route;
    return routes;
}

QString Navigator::currentRoute() const
{
    return m_stack.empty() ? QString() : m_stack.back()->route;
}

QList<QVariant> Navigator::argumentsStack() const
{
    QList<QVariant> args;
    for (const auto &e : m_stack)
        args << e->arguments;
    return args;
}

Controller *Navigator::currentController() const
{
    return m_stack.empty() ? nullptr : m_stack.back()->controller.data();
}

void Navigator::adopt(QObject *controller, QObject *pageItem)
{
    if (!controller || !pageItem)
        return;
    // The first entry that shows the controller owns it; a later page that
    // shows the same controller only borrows it.
    for (const auto &e : m_stack) {
        if (e->controller == controller) {
            if (e->adopted)
                return;
            e->adopted = true;
            controller->setParent(pageItem);
            return;
        }
    }
}

void Navigator::reset()
{
    auto old = std::move(m_stack);
    m_stack.clear();
    releaseAll(std::move(old));
    Q_EMIT stackChanged();
}

#include "Navigator.moc"
