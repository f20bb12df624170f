// The transmitter service as a program on a main loop follows it: whether the service is
// there, its nine properties as last read, its Error signal, and changes sent without ever
// blocking the loop. The window, the session agent and the quick setting stand on it; kesactl
// uses the blocking DeviceClient beside it (device_client.h), which shares its error sorting.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_status.h"
#include "failure.h"
#include "interaction.h"

namespace kesaclient {

// Where the service stands, as far as this client can tell.
enum class Presence {
    connecting,    // the bus connection or the first reading is under way
    running,       // a process owns the service's name and its properties have been read
    stopped,       // nobody owns the name; the bus starts the service on the next call
                   // (the service ends itself when idle, so this is an ordinary state)
    not_installed, // nobody owns the name and the bus has no activation file for it
    unreachable,   // the bus cannot be reached, or the service does not answer
};

// Whether the first reading may have the bus start the service.
enum class StartService { yes, no };

class Transmitter {
  public:
    struct Events {
        // After presence() or status() changed: the service appeared, vanished, or its
        // properties were read again after its Changed signal or a refresh().
        std::function<void()> changed;
        // The service's Error signal with its message identifier ("kesa_ni_cable_error").
        std::function<void(const std::string &message_id)> error;
        // The policy notice the service sends when the transmitter goes on or off ("info" on
        // com.kavri.policy): its string arguments ("connected", "1") and its list of names.
        std::function<void(const std::vector<std::string> &arguments,
                           const std::vector<std::string> &names)>
            info;
        // After a reading that followed the service's Changed signal, just before `changed`:
        // the status read before it (empty when there was none), for a client that tells what
        // changed. presence() says whether the reading succeeded, presence_detail() why not.
        std::function<void(const std::optional<DeviceStatus> &before)> reread;
        // The bus connection was closed (the bus went away), with the reason; presence() stays
        // unreachable and nothing is followed any more.
        std::function<void(const std::string &reason)> closed;
    };
    // The outcome of a change: nothing on success, else why (Failure::kind tells whose fault;
    // the text is the service's own refusal, e.g. "Headphones are connected" or polkit's
    // "Not authorized to change the FM transmitter", or the bus's reason).
    using Done = std::function<void(const std::optional<Failure> &failure)>;

    // Follows the service on the system bus, or on the bus at `address` (a D-Bus address).
    // Returns at once; the connection and the first reading complete on the thread-default
    // main context, each step reported through events.changed. The service's Error and info
    // signals that arrive while its properties are being read are held back until the reading
    // is reported, so that events come in the order the service sent them.
    Transmitter(std::optional<std::string> address, Events events,
                StartService start = StartService::yes);
    // Cancels every call in flight: no event and no Done is called afterwards.
    ~Transmitter();
    Transmitter(const Transmitter &) = delete;
    Transmitter &operator=(const Transmitter &) = delete;

    Presence presence() const;
    // The bus's reason while unreachable; empty otherwise.
    const std::string &presence_detail() const;
    // The last reading; kept while the service is stopped (it was off when it ended itself),
    // empty before the first reading completed.
    const std::optional<DeviceStatus> &status() const;

    // Set("state", "enabled"/"disabled"), Set("frequency", khz), Set("rds_ps", text),
    // Set("rds_text", text). Each starts the service when it is stopped. `done` runs on the
    // main context once the answer is in; a success is followed by the service's Changed and
    // so by a fresh reading.
    void set_enabled(bool on, Done done, Interaction interaction = Interaction::allowed);
    void set_frequency(std::uint32_t khz, Done done,
                       Interaction interaction = Interaction::allowed);
    void set_rds_ps(const std::string &text, Done done,
                    Interaction interaction = Interaction::allowed);
    void set_rds_text(const std::string &text, Done done,
                      Interaction interaction = Interaction::allowed);

    // Reads every property again; with StartService::yes it starts the service when it is
    // stopped, with StartService::no it only finds out whether it still is. `read` is called
    // once a reading that began after this call has been told (after `changed`), or once the
    // bus turns out to be unreachable.
    void refresh(StartService start = StartService::yes, std::function<void()> read = {});

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kesaclient
