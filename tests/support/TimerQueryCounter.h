// Counts the query calls that reach the OpenGL driver while it lives (glCreateQueries,
// glGenQueries, glBeginQuery, glBeginQueryIndexed, glQueryCounter), whoever makes them: it stands
// in for libepoxy's entry points and forwards to the driver. One at a time; needs a current context.
#pragma once

namespace OrbTest {

class TimerQueryCounter {
public:
    TimerQueryCounter();
    ~TimerQueryCounter();
    TimerQueryCounter(const TimerQueryCounter&) = delete;
    TimerQueryCounter& operator=(const TimerQueryCounter&) = delete;

    int calls() const;
    void reset();
};

} // namespace OrbTest
