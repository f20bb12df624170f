/*
 * Switches the transmitter on and off through set_enabled, which uses switch_on, stores the choice
 * in GConf and then updates the tone and frequency. switch_on_blocked is the shared test of the
 * conditions that forbid being on.
 */
#include "enable.h"

#include <cstdio>

#include "chirp.h"
#include "glib_owners.h"
#include "transmitter.h"

bool switch_on_blocked(const KesaObject *obj) {
    return obj->offline || obj->headphones_connected || obj->usb_connected;
}

/* Unmutes, applies the power level and checks the frequency; mutes again on failure. */
static Result switch_on(KesaObject *obj) {
    // A blocked switch-on leaves the chip muted and the state "disabled", and set_enabled then
    // stores nothing.
    if (switch_on_blocked(obj)) {
        set_mute(obj, 1);
        kesa_object_set_state(obj, "disabled");
        return Result::rejected;
    }
    set_mute(obj, 0);
    Result result = set_power_level(obj, obj->calibrated_power_level);
    if (result == Result::done) {
        result = set_frequency(obj, obj->frequency);
    }
    // A failed power or frequency step mutes again but leaves the state as it was.
    if (result != Result::done) {
        set_mute(obj, 1);
        return result;
    }
    kesa_object_set_state(obj, "enabled");
    return Result::done;
}

static void store_enabled_setting(KesaObject *obj, gboolean on) {
    kesa::ErrorSlot error;
    gconf_client_set_bool(obj->gconf_client, kEnabledKey, on, error.out());
    if (error) {
        fprintf(stderr, "Could not save kesa settings: %s\n", error->message);
    }
}

Result set_enabled(KesaObject *obj, gboolean on) {
    if (kesa_object_state_is(obj, "n/a")) {
        return Result::rejected;
    }
    if (on) {
        if (kesa_object_state_is(obj, "enabled")) {
            return Result::done;
        }
        Result result = switch_on(obj);
        if (result != Result::done) {
            return result;
        }
    } else {
        // Clears suspension and its resume timer even when the state is already "disabled".
        obj->suspended = 0;
        kesa_object_remove_timer(&obj->resume_timer);
        if (kesa_object_state_is(obj, "disabled")) {
            return Result::done;
        }
        set_mute(obj, 1);
        kesa_object_set_state(obj, "disabled");
    }
    store_enabled_setting(obj, on ? TRUE : FALSE);
    update_chirp(obj);
    // Runs after the change on either path, and its result is not looked at.
    set_frequency(obj, obj->frequency);
    return Result::done;
}
