/*
 * Opens the ALSA mixer of card "0", finds the "KESA Function" element by name and polls it once a
 * second. Each change of its on/off reading is stored in the object and re-evaluates the tone
 * through update_chirp.
 */
#include "mixer.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "chirp.h"
#include "startup.h"

namespace {

struct SelemIdFree {
    void operator()(snd_mixer_selem_id_t *id) const { snd_mixer_selem_id_free(id); }
};

// Only the name of the failing call goes to report_error, not ALSA's negative error code.
void require(int result, const char *call) {
    if (result < 0) {
        report_error(call, nullptr, true);
    }
}

snd_mixer_elem_t *find_element(snd_mixer_t *mixer, snd_mixer_selem_id_t *id, const char *name) {
    for (snd_mixer_elem_t *elem = snd_mixer_first_elem(mixer); elem != nullptr;
         elem = snd_mixer_elem_next(elem)) {
        // id is a scratch buffer reused for each element, and the first element with a matching
        // name wins.
        snd_mixer_selem_get_id(elem, id);
        if (std::strcmp(snd_mixer_selem_id_get_name(id), name) == 0) {
            return elem;
        }
    }
    return nullptr;
}

} // namespace

void open_mixer(KesaObject *obj) {
    snd_mixer_selem_id_t *raw_id = nullptr;
    require(snd_mixer_selem_id_malloc(&raw_id), "snd_mixer_selem_id_malloc");
    std::unique_ptr<snd_mixer_selem_id_t, SelemIdFree> id(raw_id);
    char device[32];
    snprintf(device, sizeof device, "hw:%i", snd_card_get_index(kMixerCard));
    require(snd_mixer_open(&obj->mixer, 0), "snd_mixer_open");
    require(snd_mixer_attach(obj->mixer, device), "snd_mixer_attach");
    require(snd_mixer_selem_register(obj->mixer, nullptr, nullptr), "snd_mixer_selem_register");
    require(snd_mixer_load(obj->mixer), "snd_mixer_load");
    obj->mixer_function_elem = find_element(obj->mixer, id.get(), kFunctionElement);
    // The poll starts even when no element was found. Its source id is not kept, and since
    // poll_mixer_function always returns TRUE it is never removed.
    g_timeout_add(kMixerPollMs, poll_mixer_function, obj);
}

gboolean poll_mixer_function(gpointer data) {
    KesaObject *obj = static_cast<KesaObject *>(data);
    if (obj->mixer_function_elem == nullptr) {
        return TRUE;
    }
    unsigned int item = 0;
    /* An unread value is never taken as the new item: a failed read keeps the old one. */
    if (snd_mixer_selem_get_enum_item(obj->mixer_function_elem, SND_MIXER_SCHN_FRONT_LEFT, &item) <
        0) {
        return TRUE;
    }
    // Item 0 means off and any other item means on. mixer_function_on starts at 0, so a first
    // reading of on calls update_chirp.
    gint function_on = item != 0 ? 1 : 0;
    if (function_on != obj->mixer_function_on) {
        obj->mixer_function_on = function_on;
        update_chirp(obj);
    }
    return TRUE;
}
