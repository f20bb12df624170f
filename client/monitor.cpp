/*
 * Runs kesactl monitor. A Monitor owns a GLib main loop, follows the service through a Transmitter
 * that never starts it, and turns the Transmitter's events into time-stamped lines. The first
 * presence that is not connecting prints the heading, or ends the run when the bus is unreachable.
 * Later presences print a line only when the service moves into or out of running. Reread, Error
 * and info events each print one line, and quit() records the exit status and stops the loop on
 * SIGINT, SIGTERM, a closed connection or an unreachable bus.
 */
#include "monitor.h"

#include <glib-unix.h>

#include <csignal>
#include <iostream>
#include <memory>

#include "glib_owners.h"
#include "kesa_names.h"
#include "signal_lines.h"
#include "transmitter.h"

namespace kesactl {

namespace {

using kesaclient::Presence;
using kesaclient::Transmitter;

void print_line(const char *kind, const std::string &text) {
    std::string padded = kind;
    // Pads or cuts the kind to eight characters so the texts line up, e.g. "Error" becomes "Error
    // " and the text starts after one more space.
    padded.resize(8, ' ');
    std::cout << clock_prefix() << padded << " " << text << std::endl;
}

// A GLib source that is removed when its holder goes.
class HeldSource {
  public:
    explicit HeldSource(guint id) : id_(id) {}
    ~HeldSource() { g_source_remove(id_); }
    HeldSource(const HeldSource &) = delete;
    HeldSource &operator=(const HeldSource &) = delete;

  private:
    guint id_;
};

class Monitor {
  public:
    explicit Monitor(std::string bus_description) : bus_description_(std::move(bus_description)) {}

    ExitStatus run(const std::optional<std::string> &address) {
        Transmitter transmitter(
            address,
            {
                .changed = [this] { on_changed(); },
                .error = [](const std::string &id) { print_line("Error", describe_error(id)); },
                .info =
                    [](const std::vector<std::string> &arguments,
                       const std::vector<std::string> &names) {
                        print_line("info", describe_info(arguments, names));
                    },
                .reread = [this](const std::optional<DeviceStatus> &before) { on_reread(before); },
                .closed = [this](const std::string &reason) { on_closed(reason); },
            },
            kesaclient::StartService::no);
        // The handlers read the Transmitter through this pointer; it is set before the loop runs
        // and cleared once the loop returns, which is when the handlers are dispatched.
        transmitter_ = &transmitter;
        // These sources are destroyed before the Transmitter, in reverse order of declaration. The
        // handler keeps its source, so each further Ctrl-C only quits again.
        const HeldSource interrupt(g_unix_signal_add(SIGINT, on_interrupt, this));
        const HeldSource terminate(g_unix_signal_add(SIGTERM, on_interrupt, this));
        g_main_loop_run(loop_.get());
        transmitter_ = nullptr;
        return status_;
    }

  private:
    /* The first word on the service: the heading, then whether it runs. */
    void on_first_presence(Presence presence) {
        if (presence == Presence::unreachable) {
            std::cerr << "kesactl: cannot reach " KESA_SERVICE_NAME " on " << bus_description_
                      << ": " << transmitter_->presence_detail() << std::endl;
            quit(ExitStatus::unreachable);
            return;
        }
        std::cout << "Monitoring " KESA_SERVICE_NAME " on " << bus_description_ << "; Ctrl-C ends."
                  << std::endl;
        print_line("service", presence == Presence::running
                                  ? "running"
                                  : "not running (the next call to it starts it)");
    }

    void on_changed() {
        const Presence presence = transmitter_->presence();
        // Connecting is not yet an answer. After quit(), events dispatched before the loop returns
        // print nothing more.
        if (presence == Presence::connecting || stopping_) {
            return;
        }
        if (!last_) {
            on_first_presence(presence);
        } else if (presence == Presence::running && *last_ != Presence::running) {
            print_line("service", "came back");
        } else if (is_absent(presence) && *last_ == Presence::running) {
            print_line("service", "went away");
        }
        last_ = presence;
    }

    void on_reread(const std::optional<DeviceStatus> &before) {
        if (transmitter_->presence() != Presence::running) {
            const std::string &detail = transmitter_->presence_detail();
            print_line("Changed",
                       "(cannot read the properties: " +
                           (detail.empty() ? std::string("the service is gone") : detail) + ")");
            return;
        }
        print_line("Changed", describe_changes(before, *transmitter_->status()));
    }

    void on_closed(const std::string &reason) {
        std::cerr << "kesactl: the connection to " << bus_description_ << " was closed: " << reason
                  << std::endl;
        quit(ExitStatus::unreachable);
    }

    static bool is_absent(Presence presence) {
        return presence == Presence::stopped || presence == Presence::not_installed;
    }

    static gboolean on_interrupt(gpointer data) {
        static_cast<Monitor *>(data)->quit(ExitStatus::success);
        return G_SOURCE_CONTINUE;
    }

    void quit(ExitStatus status) {
        status_ = status;
        // Set before quitting so that on_changed ignores whatever arrives while the loop winds
        // down.
        stopping_ = true;
        g_main_loop_quit(loop_.get());
    }

    std::string bus_description_;
    Transmitter *transmitter_ = nullptr;
    kesa::MainLoopOwner loop_{g_main_loop_new(nullptr, FALSE)};
    std::optional<Presence> last_;
    bool stopping_ = false;
    ExitStatus status_ = ExitStatus::success;
};

} // namespace

ExitStatus run_monitor(const std::optional<std::string> &address,
                       const std::string &bus_description) {
    return Monitor(bus_description).run(address);
}

} // namespace kesactl
