/*
 * Cuts a text to the longest length a control's rule allows and pads it with blanks to the next
 * allowed length; RDS texts are first turned into one byte per character and cut to a count.
 */
#include "drivers/v4l2/control_text.h"

#include <algorithm>

#include "rules/rds_characters.h"

namespace kesa {

namespace {

/* The allowed lengths are minimum + k * step, up to the maximum. */
uint32_t longest_allowed(const TextRule &rule) {
    // With no step, or a maximum below the minimum, the maximum itself is the limit. Example:
    // minimum 1, maximum 10, step 4 allows 1, 5, 9, so 10 - 9 % 4 = 9.
    if (rule.step == 0 || rule.maximum < rule.minimum) {
        return rule.maximum;
    }
    return rule.maximum - (rule.maximum - rule.minimum) % rule.step;
}

uint32_t allowed_at_least(uint32_t length, const TextRule &rule) {
    if (length <= rule.minimum) {
        return rule.minimum;
    }
    if (rule.step == 0) {
        return length;
    }
    uint32_t above = length - rule.minimum;
    // Rounds up onto the grid: length 6 with minimum 1 and step 4 gives 1 + 8 = 9.
    return rule.minimum + (above + rule.step - 1) / rule.step * rule.step;
}

} // namespace

std::string fitted_control_text(std::string_view text, const TextRule &rule) {
    uint32_t longest = longest_allowed(rule);
    std::string fitted(text.substr(0, std::min<size_t>(text.size(), longest)));
    uint32_t length =
        std::min(allowed_at_least(static_cast<uint32_t>(fitted.size()), rule), longest);
    // Padding never shortens the text, which is already within the longest length.
    fitted.resize(std::max<size_t>(fitted.size(), length), ' ');
    return fitted;
}

std::string fitted_rds_text(std::string_view utf8, const TextRule &rule, std::size_t characters) {
    std::string bytes = rds_bytes(utf8);
    bytes.resize(std::min(bytes.size(), characters));
    return fitted_control_text(bytes, rule);
}

} // namespace kesa
