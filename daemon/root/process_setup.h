/* What the process sets up before anything else: detaching when asked, the message catalog,
 * the locale, and the display and session bus that libraries expect. */
#ifndef KESA_PROCESS_SETUP_H
#define KESA_PROCESS_SETUP_H

namespace kesa {

/* "-d" as the first argument detaches the daemon from its terminal; a failure to do so ends
 * the start-up. */
void prepare_process(int argc, char **argv);

} // namespace kesa

#endif
