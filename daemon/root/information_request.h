/* `kesad --help` and `kesad --version`: asked as the only argument, they print to standard
 * output and end the process with status 0 before anything else is done. Every other command
 * line starts the daemon as before ("-d" detaches it; nothing else is read). */
#ifndef KESA_INFORMATION_REQUEST_H
#define KESA_INFORMATION_REQUEST_H

#include <string>
#include <optional>

namespace kesa {

/* The text to print when the command line asks for help or the version; nothing otherwise. */
std::optional<std::string> information_request(int argc, char **argv);

} // namespace kesa

#endif
