/*
 * Moves the options into the member and completes without ever suspending.
 */
#include "QtBackendPlatformClient.h"

QCoro::Task<> QtBackendPlatformClient::initialize(BackendPlatformOptions options)
{
    m_options = std::move(options);
    co_return;
}
