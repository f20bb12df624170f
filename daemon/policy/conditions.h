/* The platform's conditions as the transmitter policy knows them, and the one table that says
 * which of them block switching on, which suspend a transmitter that is on, and with what text
 * a blocked switch-on is explained. */
#ifndef KESA_CONDITIONS_H
#define KESA_CONDITIONS_H

namespace kesa {

struct Conditions {
    bool offline = false;
    bool headphones = false;
    bool usb = false;
    bool call = false;
    /* No FM transmitter is connected (one that comes and goes). */
    bool no_transmitter = false;
    bool charger = false;
    bool sink_running = false;
    bool mixer_routed = false;
};

/* The text of the first condition in the table that blocks switching on; nullptr when none
 * does. A refused switch-on is explained with it. */
const char *switch_on_refusal(const Conditions &conditions);

/* "true" when nothing blocks switching on; else the text of the last blocking condition in
 * the table (the reverse order of switch_on_refusal: clients read it that way). */
const char *startable_text(const Conditions &conditions);

bool switch_on_blocked(const Conditions &conditions);

/* True while a condition holds that suspends a transmitter that is on (and so also keeps a
 * suspended one from coming back). */
bool suspension_holds(const Conditions &conditions);

/* True while sound goes out through the transmitter: the sink runs and the card routes it. */
bool audio_through_transmitter(const Conditions &conditions);

/* Sound played into the sink may bring a suspended transmitter back: nothing blocks or
 * suspends it. */
bool audio_may_resume(const Conditions &conditions);

} // namespace kesa

#endif
