#pragma once

#include "ui/Controller.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// The home's category strip: the global categories (the category screens
// read them from here too), the first eight shown, and "See All".
class HomeCategories : public Controller
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the marketplace home")
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(QVariantList shownCategories READ shownCategories NOTIFY categoriesChanged)
    Q_PROPERTY(QString seeAllText READ seeAllText NOTIFY categoriesChanged)

public:
    using Controller::Controller;

    // Loads the categories; a reply without them keeps those shown.
    QCoro::Task<> fetchCategories();

    Q_INVOKABLE void openCategory(const QVariantMap &category);
    Q_INVOKABLE void openShown(int index);
    Q_INVOKABLE void openAllCategories();

    QVariantList categories() const { return m_categories; }
    QVariantList shownCategories() const { return m_categories.mid(0, 8); }
    QString seeAllText() const;

Q_SIGNALS:
    void categoriesChanged();

private:
    QVariantList m_categories;
};
