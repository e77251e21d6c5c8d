#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Colours that depend on the theme in force (Theme::isDark(), light until the
// root view sets a theme) and the colours of order-status badges.
class AppColor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background NOTIFY themeChanged)
    Q_PROPERTY(QColor label READ label NOTIFY themeChanged)
    Q_PROPERTY(QColor sublabel READ sublabel NOTIFY themeChanged)
    Q_PROPERTY(QColor hint READ hint NOTIFY themeChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY themeChanged)
    Q_PROPERTY(QColor inputBackground READ inputBackground NOTIFY themeChanged)

public:
    static AppColor &instance();
    static AppColor *create(QQmlEngine *, QJSEngine *);

    static QColor background();      // screen background
    static QColor label();           // main text
    static QColor sublabel();        // secondary text
    static QColor hint();            // faint hint text
    static QColor surface();         // surfaces drawn on the background
    static QColor inputBackground(); // input field fill

    // The status is upper-cased and compared exactly (no trimming); unknown
    // statuses, "COMPLETED" and "DISPUTED" included, get neutral grey.
    Q_INVOKABLE static QColor getStatusTextColor(const QString &status);
    Q_INVOKABLE static QColor getStatusBgColor(const QString &status);

Q_SIGNALS:
    void themeChanged();

private:
    explicit AppColor(QObject *parent = nullptr);
};
