#pragma once

#include <QString>
#include <QUrl>

// The view each business-home tab shows, by tab key. Every folder adds its
// own tabs from its registerRoutes, so the business home names no other
// folder's screens. A view's root item gets the business home's controller
// in a property named "controller" when it declares one.
namespace BusinessTabViews {

void add(const QString &key, const QUrl &page);
// The registered view, or an empty address when nobody registered the key.
QUrl find(const QString &key);
// Tests: forgets every registration.
void clear();

} // namespace BusinessTabViews
