#pragma once

#include "core/Services.h"
#include "ui/Controller.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;

// Named-route navigation. Controllers navigate through here; the root view
// shows what the stack holds. Tests assert on stack() without any QML.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)

public:
    enum class Transition { Fade, Slide };
    Q_ENUM(Transition)

    // What a route opens: a QML page and the controller built for it.
    struct Page
    {
        QUrl qml;
        Controller *controller = nullptr;
        Transition transition = Transition::Fade;
        std::function<void()> unregister; // removes the controller from the container
    };
    using PageFactory = std::function<Page(const QVariant &arguments, const QUrlQuery &query)>;

    ~Navigator() override;

    static Navigator &instance();
    static Navigator *create(QQmlEngine *, QJSEngine *);

    // The route table; unknown routes are refused with a warning.
    void setRoutes(QHash<QString, PageFactory> routes);
    bool hasRoute(const QString &route) const;

    Q_INVOKABLE void push(const QString &route, const QVariant &arguments = {});
    Q_INVOKABLE void replace(const QString &route, const QVariant &arguments = {});
    Q_INVOKABLE void replaceAll(const QString &route, const QVariant &arguments = {});
    Q_INVOKABLE void pop(const QVariant &result = {});
    // Pages that are not in the table: the caller builds the page itself.
    void pushPage(const QString &name, Page page, const QVariant &arguments = {});

    // Pushes a route and completes with the value the page is popped with
    // (an invalid QVariant when it is removed otherwise).
    QCoro::Task<QVariant> pushForResult(const QString &route, const QVariant &arguments = {});

    QStringList stack() const;
    QString currentRoute() const;
    QList<QVariant> argumentsStack() const;
    Controller *currentController() const;

    // The root view hands the created page item over; the controller then
    // lives as long as the item, so bindings never see it deleted first.
    // Without a view (tests) a controller is released as soon as its page
    // leaves the stack.
    Q_INVOKABLE void adopt(QObject *controller, QObject *pageItem);

    // Tests: empties the stack, releasing every page.
    void reset();

Q_SIGNALS:
    void stackChanged();
    // For the root view: the operations to mirror on its page stack.
    void pushRequested(const QUrl &qml, QObject *controller, Navigator::Transition transition);
    void replaceRequested(const QUrl &qml, QObject *controller, Navigator::Transition transition);
    void replaceAllRequested(const QUrl &qml, QObject *controller, Navigator::Transition transition);
    void popRequested();
    // Every page change, for the crash reporter's breadcrumbs.
    void navigated(const QString &from, const QString &to);

private:
    struct Entry;
    explicit Navigator(QObject *parent = nullptr);
    std::unique_ptr<Entry> build(const QString &route, const QVariant &arguments);
    void release(std::unique_ptr<Entry> entry, const QVariant &result);
    using ViewRequest = void (Navigator::*)(const QUrl &, QObject *, Navigator::Transition);
    // Tells the view, then runs the new page's init step.
    void show(Entry &added, const QString &from, ViewRequest request);

    QHash<QString, PageFactory> m_routes;
    std::vector<std::unique_ptr<Entry>> m_stack;
};

// Builds the page of a route whose controller type is C: the controller is
// registered in the container (removable) and released with its page.
template<class C, class... Args>
Navigator::Page makePage(const QString &qml, Navigator::Transition transition, const QString &tag, Args &&...args)
{
    auto *controller = new C(std::forward<Args>(args)...);
    Navigator::Page page;
    page.qml = QUrl(qml);
    page.transition = transition;
    page.controller = Services::put<C>(controller, tag, Services::Lifetime::Removable);
    page.unregister = [tag] { Services::remove<C>(tag); };
    return page;
}
