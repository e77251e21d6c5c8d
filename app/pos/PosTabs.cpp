/*
 * Gives QML the counter's controller by asking PosScannerController::obtain() anew on every call.
 */
#include "pos/PosTabs.h"

PosScannerController *PosTabs::counter() const
{
    return PosScannerController::obtain();
}
