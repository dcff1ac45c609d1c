#pragma once

#include "widgets/Clock.h"

#include <QDateTime>

/// While it lives, the program's clock shows the time it is set to instead of the system's.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& now) : m_now(now)
    {
        Clock::setSource([this] { return m_now; });
    }
    ~FixedClock() { Clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(const QDateTime& now) { m_now = now; }
    QDateTime now() const { return m_now; }

private:
    QDateTime m_now;
};
