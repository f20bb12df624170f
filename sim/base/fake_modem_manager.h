// Stand-in for the modem service of a current distribution: python-dbusmock with the template
// sim/dbusmock/modemmanager.py (voice modems and their calls).
#pragma once

#include "base/dbusmock_service.h"

#include <string>

namespace sim {

// The states of a call as the modem service numbers them.
enum class CallState : int {
    unknown = 0,
    dialing = 1,
    ringing_out = 2,
    ringing_in = 3,
    active = 4,
    held = 5,
    waiting = 6,
    terminated = 7,
};

// Owns "org.freedesktop.ModemManager1": an object manager listing the modems, each with the
// Modem and (unless left out) Modem.Voice interfaces; calls are objects of their own, listed by
// their modem. Every method returns once the service's signals about the change have been
// routed, and answers false (or an empty path) with the reason printed on failure.
class FakeModemManager {
  public:
    static constexpr const char *kBusName = "org.freedesktop.ModemManager1";
    static constexpr const char *kPath = "/org/freedesktop/ModemManager1";

    explicit FakeModemManager(std::string bus_address);

    bool start();
    // Ends the service (its modems and calls with it); the next start() begins without modems.
    void stop();
    bool running() { return mock_.running(); }

    // A registered modem without calls, announced with InterfacesAdded; with_voice false leaves
    // the voice interface out (add_voice() adds it later). Its path.
    std::string add_modem(bool with_voice = true);
    bool add_voice(const std::string &modem);
    // Removes a modem and its calls, announced with InterfacesRemoved.
    bool remove_modem(const std::string &modem);

    // A call of the modem in the given state, announced with the modem's Calls and CallAdded.
    // Its path.
    std::string add_call(const std::string &modem, CallState state);
    // Announced with PropertiesChanged and StateChanged(old, new, reason).
    bool set_call_state(const std::string &call, CallState state);
    // Deletes a call, announced with its modem's Calls and CallDeleted.
    bool remove_call(const std::string &call);

  private:
    DbusmockService mock_;
};

} // namespace sim
