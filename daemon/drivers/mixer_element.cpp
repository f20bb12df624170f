/*
 * Opens the ALSA mixer of one sound card, finds a named simple element once, and later reads that
 * element's enumerated item as an on/off state. open() must run first: until it has found the
 * element, read_function_on() answers nothing.
 */
#include "drivers/mixer_element.h"

#include <cstdio>
#include <cstring>

#include "report/report.h"

namespace kesa {

namespace {

// Lets a unique_ptr free the id buffer on every path out of open(), including the fatal ones.
struct SelemIdFree {
    void operator()(snd_mixer_selem_id_t *id) const { snd_mixer_selem_id_free(id); }
};

/* A failing set-up call ends the start-up with the call's name. */
void require(int result, const char *call) {
    if (result < 0) {
        report::fatal(call, nullptr);
    }
}

// Returns the first element whose name matches, whatever its index; id is only scratch,
// overwritten for each element visited.
snd_mixer_elem_t *find_element(snd_mixer_t *mixer, snd_mixer_selem_id_t *id, const char *name) {
    for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem != nullptr;
         elem = snd_mixer_elem_next(elem)) {
        snd_mixer_selem_get_id(elem, id);
        if (std::strcmp(snd_mixer_selem_id_get_name(id), name) == 0) {
            return elem;
        }
    }
    return nullptr;
}

} // namespace

void MixerElement::open() {
    snd_mixer_selem_id_t *raw_id = nullptr;
    require(snd_mixer_selem_id_malloc(&raw_id), "snd_mixer_selem_id_malloc");
    std::unique_ptr<snd_mixer_selem_id_t, SelemIdFree> id(raw_id);
    char device[32];
    snprintf(device, sizeof device, "hw:%i", snd_card_get_index(kMixerCard));
    snd_mixer_t *raw_mixer = nullptr;
    int opened = snd_mixer_open(&raw_mixer, 0);
    // The handle is owned before its result is checked, so whatever was opened is closed on every
    // later path.
    mixer_.reset(raw_mixer);
    require(opened, "snd_mixer_open");
    require(snd_mixer_attach(mixer_.get(), device), "snd_mixer_attach");
    require(snd_mixer_selem_register(mixer_.get(), nullptr, nullptr), "snd_mixer_selem_register");
    require(snd_mixer_load(mixer_.get()), "snd_mixer_load");
    element_ = find_element(mixer_.get(), id.get(), kFunctionElement);
}

std::optional<bool> MixerElement::read_function_on() const {
    if (element_ == nullptr) {
        return std::nullopt;
    }
    unsigned int item = 0;
    if (snd_mixer_selem_get_enum_item(element_, SND_MIXER_SCHN_FRONT_LEFT, &item) < 0) {
        return std::nullopt;
    }
    // Only the front-left channel is read: item 0 counts as off, any later item as on.
    return item != 0;
}

} // namespace kesa
