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
    // Sheet: the page rises as a modal sheet over the page that opened it,
    // which stays in view beneath; it leaves the stack like any other page.
    enum class Transition { Fade, Slide, Sheet };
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
    // A controller shown by several pages belongs to the first of them (the
    // lowest in the stack, which leaves last). Without a view (tests) a
    // controller is released as soon as its last page leaves the stack.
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
    // `remaining` are entries leaving with this one that are not released yet.
    void release(std::unique_ptr<Entry> entry, const QVariant &result,
                 const std::vector<std::unique_ptr<Entry>> *remaining = nullptr);
    void releaseAll(std::vector<std::unique_ptr<Entry>> old);
    using ViewRequest = void (Navigator::*)(const QUrl &, QObject *, Navigator::Transition);
    // Tells the view, then runs the new page's init step.
    void show(Entry &added, const QString &from, ViewRequest request);

    QHash<QString, PageFactory> m_routes;
    std::vector<std::unique_ptr<Entry>> m_stack;
};

// Registers a page's new controller in the container under C (and tag) and
// gives the step that forgets it again. Every page gets a controller of its
// own: when the place is taken (the same route open twice) the new one stays
// unregistered, and the first keeps its entry until its own page goes.
template<class C>
std::function<void()> registerScreen(C *controller, const QString &tag = {})
{
    if (!Services::add<C>(controller, tag))
        return {};
    return [tag, object = QPointer<QObject>(controller)] {
        // A controller already gone left a dead entry, which frees itself.
        if (object)
            Services::remove<C>(tag, object.data());
    };
}

// Builds the page of a route whose controller type is C, with its own new
// controller, registered while the place is free and released with its page.
template<class C, class... Args>
Navigator::Page makePage(const QString &qml, Navigator::Transition transition, const QString &tag, Args &&...args)
{
    auto *controller = new C(std::forward<Args>(args)...);
    Navigator::Page page;
    page.qml = QUrl(qml);
    page.transition = transition;
    page.controller = controller;
    page.unregister = registerScreen<C>(controller, tag);
    return page;
}
