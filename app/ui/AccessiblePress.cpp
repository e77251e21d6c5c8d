#include "ui/AccessiblePress.h"
#include "ui/UncheckedType.h"

#include <QAccessible>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

constexpr const char *wiredMark = "_tradvaleAccessiblePress";

// The `Accessible` attached object of a QML item: Qt parents it to the item.
QObject *accessibleAttached(QObject *control, bool create = false)
{
    for (QObject *child : control->children()) {
        if (isOfClass(child, "QQuickAccessibleAttached"))
            return child;
    }
    if (!create)
        return nullptr;
    // Controls make theirs once a screen reader is active; one asked before
    // that gets it here.
    const QMetaObject *meta = QMetaType::fromName("QQuickAccessibleAttached*").metaObject();
    if (!meta)
        return nullptr;
    return qmlAttachedPropertiesObject(control, qmlAttachedPropertiesFunction(control, meta), true);
}

QMetaMethod signalOf(const QObject *object, const char *signature)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfSignal(signature);
    return index < 0 ? QMetaMethod() : meta->method(index);
}

// QObject::isSignalConnected is protected; a member pointer taken through a
// derived class reads it on any object.
struct SignalReader : QObject
{
    using QObject::isSignalConnected;
};

bool connected(const QObject *object, const QMetaMethod &signal)
{
    bool (QObject::*isConnected)(const QMetaMethod &) const = &SignalReader::isSignalConnected;
    return signal.isValid() && (object->*isConnected)(signal);
}

// A form under a busy overlay takes no press of the mouse or the keys while
// its request runs; nor does it take one from the accessibility tree.
bool underBusyOverlay(QQuickItem *item)
{
    for (QQuickItem *up = item; up && up->parentItem(); up = up->parentItem()) {
        const auto siblings = up->parentItem()->childItems();
        for (QQuickItem *sibling : siblings) {
            if (sibling != up && sibling->isVisible() && sibling->property("blocksInput").toBool())
                return true;
        }
    }
    return false;
}

// Carries one press of the accessibility layer to its button, the way a
// release of the mouse over it does.
class PressForwarder : public QObject
{
    Q_OBJECT

public:
    explicit PressForwarder(QQuickItem *button) : QObject(button), m_button(button) {}

public Q_SLOTS:
    void press()
    {
        QQuickItem *button = m_button.data();
        if (!button || !button->isEnabled() || !button->isVisible() || underBusyOverlay(button))
            return;
        if (button->property("checkable").toBool()) {
            const bool was = button->property("checked").toBool();
            // A checked tab of an exclusive group stays checked, as under the mouse.
            if (!(was && button->property("autoExclusive").toBool())) {
                QMetaObject::invokeMethod(button, "toggle");
                if (button->property("checked").toBool() != was)
                    QMetaObject::invokeMethod(button, "toggled");
            }
        }
        QMetaObject::invokeMethod(button, "clicked");
    }

private:
    QPointer<QQuickItem> m_button;
};


NO_VPTR_CHECK QAccessibleInterface *wiringFactory(const QString &, QObject *object)
{
    AccessiblePress::wire(object);
    return nullptr; // the interface itself is Qt Quick's
}

} // namespace

namespace AccessiblePress {

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Factories are asked newest first: this one sees every item before
    // Qt Quick's own factory builds its interface.
    QAccessible::installFactory(&wiringFactory);
}

NO_VPTR_CHECK bool wire(QObject *control)
{
    if (!control || !isOfClass(control, "QQuickAbstractButton"))
        return false;
    auto *button = static_cast<QQuickItem *>(control);
    if (button->property(wiredMark).toBool())
        return true;
    // Marked first: making the attached object asks for the control's
    // interface again, and this factory with it.
    button->setProperty(wiredMark, true);
    QObject *attached = accessibleAttached(button, true);
    const QMetaMethod pressSignal = attached ? signalOf(attached, "pressAction()") : QMetaMethod();
    const QMetaMethod toggleSignal = attached ? signalOf(attached, "toggleAction()") : QMetaMethod();
    if (!pressSignal.isValid()) {
        button->setProperty(wiredMark, QVariant());
        return false;
    }
    const bool ownPress = connected(attached, pressSignal);
    const bool ownToggle = connected(attached, toggleSignal);
    if (ownPress && (ownToggle || !button->property("checkable").toBool()))
        return true;
    auto *forwarder = new PressForwarder(button);
    const QMetaMethod slot = forwarder->metaObject()->method(forwarder->metaObject()->indexOfSlot("press()"));
    if (!ownPress)
        QObject::connect(attached, pressSignal, forwarder, slot);
    if (!ownToggle && toggleSignal.isValid() && button->property("checkable").toBool())
        QObject::connect(attached, toggleSignal, forwarder, slot);
    return true;
}

void wireAll(QObject *root)
{
    if (!root)
        return;
    const auto items = root->findChildren<QQuickItem *>();
    for (QQuickItem *item : items)
        wire(item);
}

bool answersPress(QObject *control)
{
    if (!control)
        return false;
    QObject *attached = accessibleAttached(control);
    return attached && connected(attached, signalOf(attached, "pressAction()"));
}

} // namespace AccessiblePress

#include "AccessiblePress.moc"
