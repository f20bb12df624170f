// Stand-in for the authorization service of a current distribution: python-dbusmock's own
// polkitd template.
#pragma once

#include "base/dbusmock_service.h"

#include <string>

namespace sim {

// Owns "org.freedesktop.PolicyKit1" with dbusmock's polkitd template: CheckAuthorization answers
// yes for the actions allowed, no for every other one. Nothing is allowed until allow(true).
// Every method returns once the mock has taken the change; a failure is printed and answered
// false.
class FakePolkit {
  public:
    static constexpr const char *kBusName = "org.freedesktop.PolicyKit1";
    static constexpr const char *kPath = "/org/freedesktop/PolicyKit1/Authority";
    static constexpr const char *kInterface = "org.freedesktop.PolicyKit1.Authority";
    // The action a client needs to change the transmitter.
    static constexpr const char *kControlAction = "com.kavri.KESa.control";

    explicit FakePolkit(std::string bus_address);

    bool start();
    void stop();
    bool running() { return mock_.running(); }

    // Whether the transmitter's control action is allowed from now on.
    bool allow(bool allowed);
    // Each check is answered this many seconds late; the mock answers nothing else meanwhile.
    bool set_delay(double seconds);
    // While set, checks are held unanswered until release_hanging_calls().
    bool hang(bool hanging);
    // Answers every held check.
    bool release_hanging_calls();
    // Whether a check is being held.
    bool has_hanging_calls();

  private:
    DbusmockService mock_;
};

} // namespace sim
