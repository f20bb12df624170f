/* A text as a string control takes it: the control's rule allows lengths from its minimum to
 * its maximum in multiples of its step, and the driver refuses any other length. */
#ifndef KESA_CONTROL_TEXT_H
#define KESA_CONTROL_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace kesa {

struct TextRule {
    uint32_t minimum;
    uint32_t maximum;
    uint32_t step;
};

/* The text cut to the longest length the rule allows, and padded with blanks up to the next
 * allowed length. */
std::string fitted_control_text(std::string_view text, const TextRule &rule);

} // namespace kesa

#endif
