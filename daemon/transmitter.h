/* Primitive operations on the transmitter: chip attributes and the radio node. */
#ifndef KESA_TRANSMITTER_H
#define KESA_TRANSMITTER_H

#include "kesa_object.h"
#include "result.h"

constexpr unsigned kRdsTextLimit = 64;
constexpr unsigned kRdsStationNameLength = 8;
constexpr const char *kFrequencyKey = "/system/kesa/frequency";

Result set_preemphasis(KesaObject *obj, guint value);
Result set_rds_text(KesaObject *obj, const gchar *text);
Result set_rds_ps(KesaObject *obj, const gchar *name);
void set_mute(KesaObject *obj, guint mute);
Result set_power_level(KesaObject *obj, guint level);
Result set_frequency(KesaObject *obj, guint khz);

/* set_frequency, with the choice whether an accepted frequency is stored in the settings. */
enum class StoreSetting { yes, no };
Result apply_frequency(KesaObject *obj, guint khz, StoreSetting store);

#endif
