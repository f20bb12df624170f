/* The configuration file: a key file at a fixed place, or the file that KESAD_CONFIG names. A
 * missing file means the defaults; a file with a fault ends the start-up. */
#ifndef KESA_CONFIGURATION_FILE_H
#define KESA_CONFIGURATION_FILE_H

#include <string>
#include <string_view>
#include <variant>

#include "root/configuration.h"

namespace kesa {

/* The build sets the place from its configuration folder: /etc/kesad/kesad.conf as packaged. */
inline constexpr const char *kConfigurationFile = KESAD_CONFIGURATION_FILE;
inline constexpr const char *kConfigurationVariable = "KESAD_CONFIG";
/* The profile of the installation, for a file that names none: the unit's drop-in of the
 * mainline package sets it, so that a kesad built with both profiles runs the one the
 * installation is for, also while no transmitter is plugged in. */
inline constexpr const char *kProfileVariable = "KESAD_PROFILE";

/* What is wrong with a configuration, and on which line (from 1; 0 when the fault lies on no
 * line, as for a file that cannot be read). */
struct ConfigurationFault {
    unsigned line;
    std::string what;
};

using ConfigurationRead = std::variant<Configuration, ConfigurationFault>;

/* The configuration the text of a configuration file gives: every option it sets, the defaults
 * for the others. Its first fault when it does not parse, holds a group or key that is not
 * known or a value that is not allowed. */
ConfigurationRead parse_configuration(std::string_view text);

/* The same for the file at path; the defaults when there is no such file. */
ConfigurationRead read_configuration_file(const std::string &path);

/* The daemon's configuration, from the file KESAD_CONFIG names or the standard one, its
 * profile from KESAD_PROFILE where the file names none. A fault ends the start-up with one
 * line naming the file, the line and the fault (or the variable and the fault); so does a
 * profile that this build lacks, with the file or variable and the build option that brings
 * it. */
Configuration load_configuration();

} // namespace kesa

#endif
