#pragma once

#include "platform/BackendPlatformClient.h"

// Keeps the options it is initialised with; the application uses nothing of
// the client afterwards, and nothing is sent anywhere.
class QtBackendPlatformClient : public BackendPlatformClient
{
    Q_OBJECT
public:
    QCoro::Task<> initialize(BackendPlatformOptions options) override;

private:
    BackendPlatformOptions m_options;
};
