/*
 * Reads one ALSA control on demand. read opens the card's control device through open_card when no
 * handle is held, then read_open_card looks up the element by interface and name and reads its
 * first value. Every failure builds its problem text through a failed overload. failed(int) also
 * decides whether the handle is kept for the next read.
 */
#include "drivers/control_element.h"

#include <cerrno>
#include <cstdio>

namespace kesa {

// Anything other than ControlInterface::card looks the element up among the mixer controls.
ControlElement::ControlElement(ControlInterface interface, std::string card, std::string name)
    : interface_(interface == ControlInterface::card ? SND_CTL_ELEM_IFACE_CARD
                                                     : SND_CTL_ELEM_IFACE_MIXER),
      card_(std::move(card)), name_(std::move(name)) {}

ControlReading ControlElement::read() {
    if (!control_) {
        if (std::optional<std::string> problem = open_card()) {
            return {std::nullopt, *problem};
        }
    }
    return read_open_card();
}

/* Nothing when the card's control device is open; why not otherwise. */
std::optional<std::string> ControlElement::open_card() {
    // Turns an index or card id into the card number; a negative result is an ALSA error code.
    int index = snd_card_get_index(card_.c_str());
    if (index < 0) {
        return "card " + card_ + ": " + snd_strerror(index);
    }
    char device[32];
    // e.g. a card whose index is 0 gives "hw:0".
    snprintf(device, sizeof device, "hw:%d", index);
    snd_ctl_t *control = nullptr;
    int opened = snd_ctl_open(&control, device, 0);
    if (opened < 0) {
        return "card " + card_ + ": " + snd_strerror(opened);
    }
    // Stored only after a successful open, so a failed open leaves control_ empty and the next
    // read tries again.
    control_.reset(control);
    return std::nullopt;
}

ControlReading ControlElement::read_open_card() {
    snd_ctl_elem_id_t *id;
    snd_ctl_elem_id_alloca(&id);
    snd_ctl_elem_id_set_interface(id, interface_);
    snd_ctl_elem_id_set_name(id, name_.c_str());

    snd_ctl_elem_info_t *info;
    snd_ctl_elem_info_alloca(&info);
    snd_ctl_elem_info_set_id(info, id);
    if (int error = snd_ctl_elem_info(control_.get(), info); error < 0) {
        return failed(error);
    }
    snd_ctl_elem_type_t type = snd_ctl_elem_info_get_type(info);
    // Any other control type is rejected, but the handle stays open since this is not an error
    // code.
    if (type != SND_CTL_ELEM_TYPE_BOOLEAN && type != SND_CTL_ELEM_TYPE_ENUMERATED) {
        return failed("neither a switch nor a list of items");
    }

    snd_ctl_elem_value_t *value;
    snd_ctl_elem_value_alloca(&value);
    snd_ctl_elem_value_set_id(value, id);
    if (int error = snd_ctl_elem_read(control_.get(), value); error < 0) {
        return failed(error);
    }
    // For an enumerated control, any item other than item 0 counts as on.
    bool on = type == SND_CTL_ELEM_TYPE_BOOLEAN ? snd_ctl_elem_value_get_boolean(value, 0) != 0
                                                : snd_ctl_elem_value_get_enumerated(value, 0) != 0;
    return {on, {}};
}

ControlReading ControlElement::failed(const char *why) {
    return {std::nullopt, "\"" + name_ + "\" on card " + card_ + ": " + why};
}

/* A card without the control stays open; any other failure means the card is gone or broken,
 * and the next read opens it again. */
ControlReading ControlElement::failed(int error) {
    // -ENOENT means the card lacks this control, so the handle is kept; every other error drops
    // it.
    if (error != -ENOENT) {
        control_.reset();
    }
    return failed(snd_strerror(error));
}

} // namespace kesa
