/* One control of a sound card, found by its interface and name and read as on or off: the
 * boolean control of a jack ("Headphone Jack") or a mixer element that routes audio. The
 * card's control device is opened when a read needs it and kept open while the card is there,
 * so a card that comes later is found, and one that goes is let go. */
#ifndef KESA_CONTROL_ELEMENT_H
#define KESA_CONTROL_ELEMENT_H

#include <alsa/asoundlib.h>

#include <memory>
#include <optional>
#include <string>

namespace kesa {

enum class ControlInterface { card, mixer };

/* What one read found: the control's state, or why there is none. */
struct ControlReading {
    std::optional<bool> on;
    std::string problem; /* e.g. "\"Headphone Jack\" on card 0: No such file or directory" */
};

class ControlElement {
  public:
    /* `card` as alsa-lib takes it: an index ("0") or the card's id ("PCH"). */
    ControlElement(ControlInterface interface, std::string card, std::string name);

    /* Reads the control now: a boolean's first value, or whether an enumerated control shows
     * an item other than its first. A missing or vanished card, a control the card lacks or
     * a control of another type gives no state; the next read looks again. */
    ControlReading read();

  private:
    struct ControlClose {
        void operator()(snd_ctl_t *control) const { snd_ctl_close(control); }
    };

    std::optional<std::string> open_card();
    ControlReading read_open_card();
    ControlReading failed(const char *why);
    ControlReading failed(int error);

    snd_ctl_elem_iface_t interface_;
    std::string card_;
    std::string name_;
    std::unique_ptr<snd_ctl_t, ControlClose> control_;
};

} // namespace kesa

#endif
