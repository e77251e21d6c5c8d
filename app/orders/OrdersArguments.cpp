/*
 * Reads the flag strictly: anything but a map holding a real boolean true, such as the text
 * "true", gives false.
 */
#include "orders/OrdersArguments.h"

namespace OrdersArguments {

bool chatListIsBusiness(const QVariant &argument)
{
    if (argument.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant flag = argument.toMap().value(QStringLiteral("is_business"));
    return flag.typeId() == QMetaType::Bool && flag.toBool();
}

} // namespace OrdersArguments
