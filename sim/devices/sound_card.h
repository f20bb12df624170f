// The sound card's control device with the transmitter's mixer element and jack controls.
#pragma once

#include "ioctl_handler.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Testbed;

// The control device "/dev/snd/controlC0" of card 0, answering what alsa-lib 1.2.8 asks while
// a mixer is opened on "hw:0" and its simple elements are loaded and read. Each read of an
// element's enumerated item reaches the handler, so a change the test makes is seen by the
// program's next read. Jack controls (boolean controls of the card interface, as the kernel
// makes them for jack detection) are added on demand, after the mixer elements, so a card
// without them shows exactly the elements of its kind. Safe to use from the test's thread
// while the handler serves others.
class SoundCard {
  public:
    enum class Kind {
        function_element, // one enumerated element "KESA Function", items "Off" and "On"
        other_element,    // one enumerated element "Speaker Function", items "Off" and "On"
        no_elements,      // card 0 with no mixer element
        no_card,          // no card 0: 32 stub control nodes answer card information with
                          // ENODEV, so a mixer attach on "hw:0" fails
    };
    static constexpr std::string_view kFunctionElement = "KESA Function";
    static constexpr std::string_view kHeadphoneJack = "Headphone Jack";

    explicit SoundCard(Testbed &testbed, Kind kind = Kind::function_element);

    // The item the card's element shows (0 "Off", 1 "On"); throws std::out_of_range for an
    // item the element does not have, or when the card has no element.
    void set_function_item(unsigned item);
    unsigned function_item() const;
    // Adds a jack control, unplugged; throws std::invalid_argument when the card has one of
    // that name already.
    void add_jack(std::string_view name = kHeadphoneJack);
    // Plugs or unplugs a jack; throws std::out_of_range when the card has no such control.
    void set_jack_plugged(bool plugged, std::string_view name = kHeadphoneJack);
    // Whether a jack shows plugged; throws std::out_of_range when the card has no such control.
    bool jack_plugged(std::string_view name = kHeadphoneJack) const;
    void remove_jack(std::string_view name = kHeadphoneJack);
    // A card of one node that goes away (every request fails with ENODEV, as on a sound card
    // that was unplugged while open) and comes back.
    void set_present(bool present);
    // Element reads fail with EIO while set.
    void fail_elem_read(bool fail);
    // Event subscription fails with EIO while set (the mixer load then fails).
    void fail_subscribe(bool fail);
    // How many element reads were asked for, failed ones included.
    int elem_reads() const;
    // Every request number received, in order.
    std::vector<unsigned long> requests() const;
    // How many descriptors are open on the control node(s) now.
    int open_clients() const { return handler_.open_clients(); }

  private:
    struct Shared;

    static std::shared_ptr<Shared> make_shared_state(Kind kind);

    std::shared_ptr<Shared> shared_;
    IoctlHandler handler_;
};

} // namespace sim
