// What the sources of the mainline profile report, in words: the sound card's controls, the
// kernel's power supply and radio switches, and the signals of the power and modem services.
#pragma once

#include <gio/gio.h>

#include <map>
#include <string>
#include <vector>

#include "handset.h"

namespace simulate {

// Reads the devices as the daemon reads them (the attribute files behind the kernel's uevents,
// the card's controls) and listens, on the handset recorder's connection, to every signal of
// UPower and ModemManager, as the daemon's clients of those services receive them. Needs a
// handset with the mainline profile.
class SourceReports {
  public:
    explicit SourceReports(sim::Handset &handset);
    ~SourceReports();
    SourceReports(const SourceReports &) = delete;
    SourceReports &operator=(const SourceReports &) = delete;

    // "jack control "Headphone Jack": plugged"
    std::string jack();
    // "mixer element "KESA Function": On"; empty without a routing element.
    std::string routing();
    // "/proc/asound/card0/pcm0p/sub0/status: "state: RUNNING" (the kernel reports the card's
    // playback substream running)", or "...: "closed" (no player has it open)"
    std::string playback();
    // "power supply "usb": online 1, usb_type "Unknown [SDP] DCP CDP""
    std::string power_supply();
    // "radio switches: rfkill0 (wlan) soft 1 hard 0, rfkill1 (bluetooth) soft 1 hard 0"
    std::string radio_switches();
    // Asked of the services as a client asks: "UPower: line_power_AC Online false",
    // "ModemManager: Modem/0 Calls []".
    std::string line_power();
    std::string modem_calls();
    // The service signals that arrived since the last call, one line each ("UPower:
    // line_power_AC Online true", "ModemManager: Call/1 state active -> terminated"). Waits
    // for those already routed to this process first.
    std::vector<std::string> take_service_signals();

  private:
    std::string property(const char *service, const std::string &path, const char *interface,
                         const char *name);
    std::string attribute(const std::string &syspath, const char *name);
    static void on_signal(GDBusConnection *, const gchar *sender, const gchar *path,
                          const gchar *interface, const gchar *member, GVariant *parameters,
                          gpointer self);
    void record(const std::string &source, const std::string &path, const std::string &member,
                GVariant *parameters);

    sim::Handset &handset_;
    std::vector<guint> subscriptions_;
    std::vector<std::string> lines_;
    // The calls added, by the index of the line that tells it.
    std::map<std::size_t, std::string> new_calls_;
};

} // namespace simulate
