#pragma once

#include <QVariant>

// How the buyer order and conversation screens read their route arguments.
namespace OrdersArguments {

// The business flag of the conversation list: "is_business", false by default.
bool chatListIsBusiness(const QVariant &argument);

} // namespace OrdersArguments
