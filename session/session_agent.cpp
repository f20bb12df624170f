/*
 * Runs the per-session agent: it claims the session name, builds the transmitter client, the
 * now-playing feature, the tray menu and the status notifier item, then runs the main loop until
 * SIGTERM, SIGINT or the closing of the bus ends it. Each change from the service goes through
 * on_service_changed, which passes the service's text to NowPlaying and redraws the tray from one
 * TrayInput built by input(). A failed switch is kept as a refusal with a snapshot of the service,
 * and shown until the service differs from that snapshot.
 */
#include "session_agent.h"

#include <glib-unix.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "dbus_menu.h"
#include "glib_owners.h"
#include "held_id.h"
#include "menu_items.h"
#include "now_playing.h"
#include "report.h"
#include "single_instance.h"
#include "status_notifier_item.h"
#include "transmitter.h"
#include "tray_registration.h"
#include "window_launcher.h"

namespace kesasession {

namespace {

using kesaclient::Presence;

// What the tray shows of the service, and a refusal until the service changes again.
struct Snapshot {
    Presence presence = Presence::connecting;
    std::optional<kesaclient::DeviceStatus> status;
    bool operator==(const Snapshot &) const = default;
};

// The parts of a running agent, in the order they are built; members go in reverse.
class SessionAgent {
  public:
    explicit SessionAgent(GDBusConnection *bus) : bus_(bus) {}

    bool start();

  private:
    TrayInput input() const;
    void on_service_changed();
    void refresh();
    void on_menu_clicked(int id);
    void switch_transmitter();

    GDBusConnection *bus_;
    std::unique_ptr<kesaclient::Transmitter> transmitter_;
    std::unique_ptr<NowPlaying> now_playing_;
    std::unique_ptr<StatusNotifierItem> item_;
    std::unique_ptr<DbusMenu> menu_;
    std::unique_ptr<TrayRegistration> registration_;
    // Empty while no refusal is shown.
    std::string refusal_;
    // The service as it was when the refusal came; on_service_changed compares against it.
    Snapshot refused_at_;
    // Weak copies of this are held by answers to switches, which may arrive after the agent is
    // gone.
    std::shared_ptr<SessionAgent *> self_ = std::make_shared<SessionAgent *>(this);
};

bool SessionAgent::start() {
    // Built first, because the parts below read from it and NowPlaying keeps a reference to it.
    transmitter_ = std::make_unique<kesaclient::Transmitter>(
        std::nullopt,
        kesaclient::Transmitter::Events{
            .changed = [this] { on_service_changed(); },
            .error = [](const std::string &) {},
            .info = {},
            .reread = {},
            .closed =
                [this](const std::string &reason) {
                    // Redraws so the tray shows what the client reports now.
                    report("lost the system bus: " + reason);
                    refresh();
                },
        },
        kesaclient::StartService::yes);
    now_playing_ = std::make_unique<NowPlaying>(bus_, *transmitter_,
                                                SettingsFile(SettingsFile::default_path()));
    // Menu and item start from the same input(), which already sees the transmitter and the
    // now-playing setting.
    menu_ = DbusMenu::export_on(bus_, menu_items(input()),
                                {.clicked = [this](int id) { on_menu_clicked(id); },
                                 .opening = [this] { transmitter_->refresh(); }});
    item_ = StatusNotifierItem::export_on(bus_, tray_look(input()),
                                          {.activate = [] { open_window(); },
                                           .secondary_activate = [this] { switch_transmitter(); }});
    // If either export fails, the start fails and run_session_agent returns 1 without running the
    // loop.
    if (!menu_ || !item_) {
        return false;
    }
    // Made only once both the menu and the item exist.
    registration_ = std::make_unique<TrayRegistration>(bus_);
    return true;
}

TrayInput SessionAgent::input() const {
    TrayInput input;
    // Without a transmitter, presence and status keep TrayInput's defaults.
    if (transmitter_) {
        input.presence = transmitter_->presence();
        input.presence_detail = transmitter_->presence_detail();
        input.status = transmitter_->status();
    }
    input.refusal = refusal_;
    input.now_playing = now_playing_ && now_playing_->enabled();
    return input;
}

void SessionAgent::on_service_changed() {
    // A refusal stays on show until the service has changed since.
    if (!refusal_.empty() &&
        !(Snapshot{transmitter_->presence(), transmitter_->status()} == refused_at_)) {
        refusal_.clear();
    }
    if (now_playing_) {
        now_playing_->service_changed();
    }
    refresh();
}

void SessionAgent::refresh() {
    const TrayInput now = input();
    if (item_) {
        item_->show(tray_look(now));
    }
    if (menu_) {
        menu_->show(menu_items(now));
    }
}

void SessionAgent::on_menu_clicked(int id) {
    switch (id) {
    case kTransmitterOnItem:
        switch_transmitter();
        break;
    case kOpenWindowItem:
        open_window();
        break;
    case kNowPlayingItem:
        // Toggles the setting and redraws at once, because this change does not pass through
        // on_service_changed.
        now_playing_->set_enabled(!now_playing_->enabled());
        refresh();
        break;
    default:
        break;
    }
}

// Switches the transmitter to the other state; the service's refusal is shown in the menu and
// the tooltip until the service changes.
void SessionAgent::switch_transmitter() {
    // The request is the opposite of the state the tray shows.
    const bool on = shown_state(input()) == Shown::on;
    std::weak_ptr<SessionAgent *> alive = self_;
    transmitter_->set_enabled(!on, [alive](const std::optional<kesaclient::Failure> &failure) {
        const std::shared_ptr<SessionAgent *> self = alive.lock();
        // Success needs nothing here: the service's change comes back through on_service_changed.
        if (!failure) {
            return;
        }
        report("the transmitter was not switched: " + failure->text);
        // The failure is reported even after the agent is gone, but stored and shown only while it
        // lives.
        if (self) {
            SessionAgent &agent = **self;
            agent.refusal_ = failure->text;
            agent.refused_at_ = {agent.transmitter_->presence(), agent.transmitter_->status()};
            agent.refresh();
        }
    });
}

// Quits the loop passed as data; used for both SIGTERM and SIGINT.
gboolean quit_loop(gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
    return G_SOURCE_CONTINUE;
}

} // namespace

int run_session_agent() {
    kesa::ErrorSlot error;
    const kesa::ObjectOwner<GDBusConnection> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) {
        report("cannot connect to the session bus: " + kesa::error_text(error.get()));
        return 1;
    }
    // If another agent already holds the name in this session, this one leaves with success and
    // starts nothing.
    switch (claim_session_name(bus.get())) {
    case Claim::ours:
        break;
    case Claim::already_held:
        report("another kesa-session already runs in this session; leaving it be");
        return 0;
    case Claim::failed:
        return 1;
    }
    // Otherwise GDBus would end the process when the bus closes; the closed handler below quits
    // the loop instead.
    g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
    const kesa::MainLoopOwner loop(g_main_loop_new(nullptr, FALSE));
    const HeldId closed(
        static_cast<guint>(
            g_signal_connect(bus.get(), "closed",
                             G_CALLBACK(+[](GDBusConnection *, gboolean, GError *, gpointer loop) {
                                 report("the session bus went away; ending");
                                 g_main_loop_quit(static_cast<GMainLoop *>(loop));
                             }),
                             loop.get())),
        [connection = bus.get()](guint id) { g_signal_handler_disconnect(connection, id); });
    // SIGTERM and SIGINT quit the loop from the main context, so the agent is torn down by its
    // destructors.
    const HeldId term(g_unix_signal_add(SIGTERM, quit_loop, loop.get()),
                      [](guint id) { g_source_remove(id); });
    const HeldId interrupt(g_unix_signal_add(SIGINT, quit_loop, loop.get()),
                           [](guint id) { g_source_remove(id); });
    {
        // The agent lives in its own scope, so it is destroyed before the flush below.
        SessionAgent agent(bus.get());
        if (!agent.start()) {
            return 1;
        }
        g_main_loop_run(loop.get());
    }
    // Writes out whatever is still queued on the connection before returning.
    g_dbus_connection_flush_sync(bus.get(), nullptr, nullptr);
    return 0;
}

} // namespace kesasession
