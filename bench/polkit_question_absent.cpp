// A build without the mainline component has no polkit client to ask with.
#include "polkit_question.h"

#include <stdexcept>

namespace baseline {

PolkitQuestion::PolkitQuestion(std::string action) : action_(std::move(action)) {
    throw std::runtime_error("this build has no polkit client (it comes with the mainline "
                             "component)");
}

/* Never reached: no question can be made in this build. */
void PolkitQuestion::ask(const char *, Answer answer) {
    answer(false);
}

} // namespace baseline
