#pragma once

#include <chrono>
#include <functional>

namespace socketio {

// The delay before each reconnection attempt: it doubles from `min` up to
// `max`, and each delay is moved up or down by a random share of itself (at
// most `jitter`) so that clients dropped together do not come back together.
struct BackoffOptions
{
    std::chrono::milliseconds min{1000};
    std::chrono::milliseconds max{5000};
    double jitter = 0.5;
};

class Backoff
{
public:
    using Options = BackoffOptions;
    // Gives a number in [0, 1).
    using RandomSource = std::function<double()>;

    explicit Backoff(Options options = {}, RandomSource random = {});

    // The delay before the next attempt; each call counts one attempt.
    std::chrono::milliseconds next();
    // After a successful connection the next drop starts from `min` again.
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

private:
    Options m_options;
    RandomSource m_random;
    int m_attempts = 0;
};

} // namespace socketio
