#pragma once

#include <QVariantMap>

// A registered user as the user search returns it, read the one way every
// screen that links customers reads it: "name" (else "first_name" and
// "last_name"), "phone" (else "phone_number"), "email" and "id". The name is
// empty when the user has none.
QVariantMap registeredUserRecord(const QVariantMap &user);
