// Waiting for an observable condition while the default main context keeps running.
#pragma once

#include <chrono>
#include <functional>

namespace sim {

// Dispatches the default GMainContext until `predicate` holds or `deadline` has passed.
// Each round blocks in the main context for at most a few milliseconds (a timeout source
// wakes it), so it neither spins nor sleeps blindly, and bus callbacks of fake services keep
// being answered meanwhile. The predicate is checked before each round and after the last.
// Returns whether the predicate held. Must be called from the thread that owns the default
// main context.
bool wait_until(const std::function<bool()> &predicate, std::chrono::milliseconds deadline);

} // namespace sim
