/*
 * Casting through signed char makes bytes below '0' give negative values.
 */
#include "rules/digit_text.h"

namespace kesa {

int digit_value(std::string_view bytes) {
    if (bytes.empty()) {
        return -1;
    }
    return static_cast<signed char>(bytes.front()) - '0';
}

} // namespace kesa
