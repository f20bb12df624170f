/* The calls of one modem: listed when the modem comes and again whenever it announces a call
 * added, each call's state followed through its signals. Tells its owner when a listing ends
 * and whether the calls or their states changed. */
#ifndef KESA_MODEM_CALLS_H
#define KESA_MODEM_CALLS_H

#include <libmm-glib.h>

#include <functional>
#include <map>
#include <string>

#include "glib_owners.h"
#include "monitors/mainline/pending_calls.h"
#include "monitors/mainline/signal_connection.h"

namespace kesa {

/* Whether a call in this state makes a call active: being set up, ringing either way, in
 * progress, held or waiting. */
bool call_state_is_active(MMCallState state);

class ModemCalls {
  public:
    /* news(changed): something happened; changed when a call came, went or changed its
     * state. Never called from within the constructor. */
    ModemCalls(MMModemVoice *voice, std::function<void(bool changed)> news);
    ModemCalls(const ModemCalls &) = delete;
    ModemCalls &operator=(const ModemCalls &) = delete;

    /* No listing is in flight: the calls known are the modem's. */
    bool settled() const { return !listing_; }
    bool any_active() const;
    bool has_calls() const { return !calls_.empty(); }

  private:
    struct Call {
        ObjectOwner<MMCall> call;
        MMCallState state = MM_CALL_STATE_UNKNOWN;
        SignalConnection state_changed;
        SignalConnection state_notified;
    };

    void list();
    void list_kept_calls();
    void listed(GList *calls);
    bool follow(MMCall *call);
    void set_state(const char *path, MMCallState state);

    static void on_call_added(MMModemVoice *, const gchar *path, gpointer self);
    static void on_call_deleted(MMModemVoice *, const gchar *path, gpointer self);
    static void on_state_changed(MMCall *call, gint, gint state, guint, gpointer self);
    static void on_state_notified(MMCall *call, GParamSpec *, gpointer self);

    ObjectOwner<MMModemVoice> voice_;
    std::function<void(bool)> news_;
    PendingCalls pending_;
    bool listing_ = false;
    std::map<std::string, Call> calls_;
    SignalConnection call_added_;
    SignalConnection call_deleted_;
};

} // namespace kesa

#endif
