// Waiting for something the test can observe, with a deadline.
#pragma once

#include <chrono>
#include <thread>

namespace sim {

// Checks `condition` every few milliseconds until it holds or `timeout` has passed; answers
// whether it held. Meant for observations of another thread or process (a request reaching a
// device handler, an attribute file being written).
template <class Condition> bool wait_until(Condition condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace sim
