/*
 * Handles automatic switch-off through the suspended flag and two timers. Suspending disables the
 * transmitter, sets suspended, and starts a 300-second resume window unless one is already
 * running. Resuming cancels the window and re-enables the transmitter. When the window expires,
 * suspended is cleared and the idle-exit timer is armed if the transmitter stays off. The auto-off
 * callback suspends only an enabled, unsuspended transmitter that carries no audio.
 */
#include "suspension.h"

#include "announce.h"
#include "chirp.h"
#include "enable.h"
#include "startup.h"

void suspend_transmitter(KesaObject *obj, const char *error_id) {
    if (error_id != nullptr) {
        g_signal_emit(obj, KESA_OBJECT_GET_CLASS(obj)->error_signal_id, 0, error_id);
    }
    set_enabled(obj, FALSE);
    queue_announcement_pair(obj);
    obj->suspended = 1;
    // A second suspension inside the window keeps the original deadline rather than restarting it.
    if (obj->resume_timer == 0) {
        obj->resume_timer = g_timeout_add_seconds(kResumeWindowSeconds, on_suspend_timeout, obj);
    }
}

void resume_transmitter(KesaObject *obj) {
    kesa_object_remove_timer(&obj->resume_timer);
    obj->suspended = 0;
    set_enabled(obj, TRUE);
    queue_announcement_pair(obj);
}

gboolean on_suspend_timeout(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    // Both timer callbacks zero their stored id because returning FALSE removes the source, so the
    // id would otherwise name a removed timer.
    obj->suspended = 0;
    obj->resume_timer = 0;
    // The process may exit only now that no automatic switch-on is pending.
    if (!kesa_object_state_is(obj, "enabled")) {
        arm_idle_exit_timer(obj);
    }
    return FALSE;
}

gboolean on_auto_off_timeout(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    if (obj->suspended != 1 && !audio_through_transmitter(obj) &&
        kesa_object_state_is(obj, "enabled")) {
        suspend_transmitter(obj, nullptr);
    }
    obj->auto_off_timer = 0;
    return FALSE;
}
