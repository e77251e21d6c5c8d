/*
 * Declares the override that supplies the application's writable data directory.
 */
#pragma once

#include "platform/StandardPaths.h"

class QtStandardPaths : public StandardPaths
{
    Q_OBJECT
public:
    QString documentsPath() const override;
};
