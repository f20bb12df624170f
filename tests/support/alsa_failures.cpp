// Preloaded into the daemon by tests: makes the sound library's mixer calls that cannot be
// made to fail through the emulated card fail on demand. The call named by
// KESA_TEST_FAILING_ALSA_CALL answers -ENOMEM; every other call goes to the real library.
#include <alsa/asoundlib.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

bool failing(const char *call) {
    const char *chosen = std::getenv("KESA_TEST_FAILING_ALSA_CALL");
    return chosen != nullptr && std::strcmp(chosen, call) == 0;
}

template <typename Function> Function real(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int snd_mixer_open(snd_mixer_t **mixer, int mode) {
    if (failing("snd_mixer_open")) {
        return -ENOMEM;
    }
    return real<int (*)(snd_mixer_t **, int)>("snd_mixer_open")(mixer, mode);
}

extern "C" int snd_mixer_selem_register(snd_mixer_t *mixer, struct snd_mixer_selem_regopt *options,
                                        snd_mixer_class_t **classp) {
    if (failing("snd_mixer_selem_register")) {
        return -ENOMEM;
    }
    return real<int (*)(snd_mixer_t *, struct snd_mixer_selem_regopt *, snd_mixer_class_t **)>(
        "snd_mixer_selem_register")(mixer, options, classp);
}
