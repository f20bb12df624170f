#include "root/idle_exit.h"

namespace kesa {

void IdleExit::arm() {
    countdown_.arm(delay_, [this] { expire_(); });
}

void IdleExit::call_finished() {
    if (idle_()) {
        arm();
    }
}

} // namespace kesa
