/* The value of a one-digit status file (the USB supply attributes) from its first bytes. */
#ifndef KESA_DIGIT_TEXT_H
#define KESA_DIGIT_TEXT_H

#include <string_view>

namespace kesa {

/* The first byte's distance from '0' (a digit gives its value); -1 when there is no byte. */
int digit_value(std::string_view bytes);

} // namespace kesa

#endif
