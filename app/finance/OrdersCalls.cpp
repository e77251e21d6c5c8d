#include "finance/OrdersCalls.h"

OrdersCalls &OrdersCalls::instance()
{
    static OrdersCalls calls;
    return calls;
}
