/* The value the radio node is tuned with for a frequency. */
#ifndef KESA_TUNER_VALUE_H
#define KESA_TUNER_VALUE_H

#include <cstdint>

namespace kesa {

/* 1/16 kHz units when the tuner reports the low unit, 1/16 MHz units otherwise, rounded to
 * the nearest integer with halves to even. */
uint32_t tuner_value(uint32_t khz, bool low_unit);

} // namespace kesa

#endif
