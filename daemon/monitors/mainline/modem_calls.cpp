#include "monitors/mainline/modem_calls.h"

#include <set>

#include "report/report.h"

namespace kesa {

namespace {

constexpr const char *kVoiceInterface = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr const char *kCallsProperty = "Calls";

ModemCalls &calls_of(gpointer data) {
    return *static_cast<ModemCalls *>(data);
}

struct CallListFree {
    void operator()(GList *calls) const { g_list_free_full(calls, g_object_unref); }
};
using CallListOwner = std::unique_ptr<GList, CallListFree>;

} // namespace

bool call_state_is_active(MMCallState state) {
    switch (state) {
    case MM_CALL_STATE_DIALING:
    case MM_CALL_STATE_RINGING_OUT:
    case MM_CALL_STATE_RINGING_IN:
    case MM_CALL_STATE_ACTIVE:
    case MM_CALL_STATE_HELD:
    case MM_CALL_STATE_WAITING:
        return true;
    default:
        return false;
    }
}

ModemCalls::ModemCalls(MMModemVoice *voice, std::function<void(bool changed)> news)
    : voice_(MM_MODEM_VOICE(g_object_ref(voice))), news_(std::move(news)),
      call_added_(voice, "call-added", G_CALLBACK(on_call_added), this),
      call_deleted_(voice, "call-deleted", G_CALLBACK(on_call_deleted), this) {
    list();
}

bool ModemCalls::any_active() const {
    for (const auto &[path, call] : calls_) {
        if (call_state_is_active(call.state)) {
            return true;
        }
    }
    return false;
}

/* Lists the calls anew; a listing still in flight is dropped, since it may predate the news
 * that led here. The listing takes the modem's Calls property as the proxy keeps it, which
 * can miss a call: the proxies are made from the service's objects while its signals are
 * already coming in, and a change told before a proxy exists is lost to it. So the property is
 * read from the service first. */
void ModemCalls::list() {
    pending_.cancel();
    listing_ = true;
    g_dbus_proxy_call(
        G_DBUS_PROXY(voice_.get()), "org.freedesktop.DBus.Properties.Get",
        g_variant_new("(ss)", kVoiceInterface, kCallsProperty), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
        pending_.cancellable(), PendingCalls::on_done,
        pending_.ticket([this](GObject *source, GAsyncResult *result, bool wanted) {
            ErrorSlot error;
            VariantOwner reply(g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, error.out()));
            if (!wanted) {
                return;
            }
            if (reply) {
                GVariant *value = nullptr;
                g_variant_get(reply.get(), "(v)", &value);
                const VariantOwner calls(value);
                g_dbus_proxy_set_cached_property(G_DBUS_PROXY(source), kCallsProperty, calls.get());
            }
            /* Without a fresh value the kept one is listed; a failing service fails that too,
             * and the listing reports it. */
            list_kept_calls();
        }));
}

void ModemCalls::list_kept_calls() {
    mm_modem_voice_list_calls(
        voice_.get(), pending_.cancellable(), PendingCalls::on_done,
        pending_.ticket([this](GObject *source, GAsyncResult *result, bool wanted) {
            ErrorSlot error;
            CallListOwner calls(
                mm_modem_voice_list_calls_finish(MM_MODEM_VOICE(source), result, error.out()));
            if (!wanted) {
                return;
            }
            if (error) {
                /* The calls known so far stay followed; the next announcement lists again. */
                report::error(text::kNoCallState, error_text(error.get()).c_str());
                listing_ = false;
                news_(false);
                return;
            }
            listed(calls.get());
        }));
}

/* Calls already followed are kept as they are: their signals have kept their state current,
 * while a fresh object's state may have been read before the latest change. */
void ModemCalls::listed(GList *calls) {
    listing_ = false;
    bool changed = false;
    std::set<std::string> listed_paths;
    for (GList *item = calls; item != nullptr; item = item->next) {
        auto *call = MM_CALL(item->data);
        listed_paths.insert(mm_call_get_path(call));
        changed = follow(call) || changed;
    }
    changed =
        std::erase_if(calls_,
                      [&](const auto &entry) { return !listed_paths.contains(entry.first); }) > 0 ||
        changed;
    news_(changed);
}

/* Follows the call unless it is followed already; whether it is new. */
bool ModemCalls::follow(MMCall *call) {
    const char *path = mm_call_get_path(call);
    if (calls_.contains(path)) {
        return false;
    }
    Call &entry = calls_[path];
    entry.call.reset(MM_CALL(g_object_ref(call)));
    entry.state = mm_call_get_state(call);
    entry.state_changed =
        SignalConnection(call, "state-changed", G_CALLBACK(on_state_changed), this);
    entry.state_notified =
        SignalConnection(call, "notify::state", G_CALLBACK(on_state_notified), this);
    return true;
}

/* The state comes both as a signal and as a changed property, in either order: the first of
 * the two is the news, the second finds the state already known. */
void ModemCalls::set_state(const char *path, MMCallState state) {
    const auto entry = calls_.find(path);
    if (entry == calls_.end() || entry->second.state == state) {
        return;
    }
    entry->second.state = state;
    news_(true);
}

void ModemCalls::on_call_added(MMModemVoice *, const gchar *, gpointer self) {
    calls_of(self).list();
}

void ModemCalls::on_call_deleted(MMModemVoice *, const gchar *path, gpointer self) {
    ModemCalls &calls = calls_of(self);
    if (calls.listing_) {
        calls.list();
    }
    calls.news_(path != nullptr && calls.calls_.erase(path) > 0);
}

void ModemCalls::on_state_changed(MMCall *call, gint, gint state, guint, gpointer self) {
    calls_of(self).set_state(mm_call_get_path(call), static_cast<MMCallState>(state));
}

void ModemCalls::on_state_notified(MMCall *call, GParamSpec *, gpointer self) {
    calls_of(self).set_state(mm_call_get_path(call), mm_call_get_state(call));
}

} // namespace kesa
