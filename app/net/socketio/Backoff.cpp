#include "net/socketio/Backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace socketio {

Backoff::Backoff(Options options, RandomSource random)
    : m_options(options)
    , m_random(random ? std::move(random) : [] { return QRandomGenerator::global()->generateDouble(); })
{
}

std::chrono::milliseconds Backoff::next()
{
    // Computed in floating point: the doubling must not overflow however long
    // the server stays away (the attempts are unlimited).
    double ms = double(m_options.min.count()) * std::pow(2.0, std::min(m_attempts, 62));
    ++m_attempts;
    if (m_options.jitter > 0) {
        const double random = m_random();
        const double deviation = std::floor(random * m_options.jitter * ms);
        // The same draw also decides the direction, as the JavaScript
        // socket.io client does: delays spread evenly around the doubled one.
        ms = (int(std::floor(random * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    return std::chrono::milliseconds(qint64(std::min(ms, double(m_options.max.count()))));
}

} // namespace socketio
