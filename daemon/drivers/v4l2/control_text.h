/* A text as a string control takes it: the control's rule allows lengths from its minimum to
 * its maximum in multiples of its step, and the driver refuses any other length. The RDS
 * controls take their texts in the RDS character table, one byte for each character, so that
 * their lengths in bytes are lengths in characters. */
#ifndef KESA_CONTROL_TEXT_H
#define KESA_CONTROL_TEXT_H

#include <cstddef>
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

/* A UTF-8 text as an RDS control takes it: in the RDS character table, cut to at most
 * `characters` characters, then fitted to the rule. A character is cut whole or kept whole. */
std::string fitted_rds_text(std::string_view utf8, const TextRule &rule, std::size_t characters);

} // namespace kesa

#endif
