/* The sound card's "KESA Function" element: set when the card routes audio to the transmitter. */
#ifndef KESA_MIXER_ELEMENT_H
#define KESA_MIXER_ELEMENT_H

#include <alsa/asoundlib.h>

#include <memory>
#include <optional>

namespace kesa {

inline constexpr const char *kMixerCard = "0";
inline constexpr const char *kFunctionElement = "KESA Function";

class MixerElement {
  public:
    /* Opens card 0's mixer and finds the element. Any failing step of the set-up ends the
     * start-up (report::fatal); a card without the element is not a failure. */
    void open();
    bool has_element() const { return element_ != nullptr; }

    /* Whether the element's item is not the first; nothing when it cannot be read now. */
    std::optional<bool> read_function_on() const;

  private:
    struct MixerClose {
        void operator()(snd_mixer_t *mixer) const { snd_mixer_close(mixer); }
    };

    std::unique_ptr<snd_mixer_t, MixerClose> mixer_;
    snd_mixer_elem_t *element_ = nullptr; /* owned by the mixer */
};

} // namespace kesa

#endif
