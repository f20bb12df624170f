/* Switching the transmitter on and off. */
#ifndef KESA_ENABLE_H
#define KESA_ENABLE_H

#include "kesa_object.h"
#include "result.h"

constexpr const char *kEnabledKey = "/system/kesa/enabled";

/* The one place where the transmitter is switched on (on != 0) or off. */
Result set_enabled(KesaObject *obj, gboolean on);

/* True while a condition forbids switching on. */
bool switch_on_blocked(const KesaObject *obj);

#endif
