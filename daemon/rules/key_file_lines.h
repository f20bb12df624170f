/* Where things are in the text of a key file. GKeyFile says what is wrong with a file but not
 * on which line; messages about a configuration file name the line, so it is looked up here. */
#ifndef KESA_KEY_FILE_LINES_H
#define KESA_KEY_FILE_LINES_H

#include <string_view>

namespace kesa {

/* The line (counted from 1) of the first header of the group; 0 when there is none. */
unsigned group_line(std::string_view text, std::string_view group);

/* The line of the last assignment of the key in the group (the one GKeyFile keeps when a key
 * is given twice); 0 when there is none. */
unsigned key_line(std::string_view text, std::string_view group, std::string_view key);

/* The first line at which GKeyFile stops parsing the text; 0 when the whole text parses. */
unsigned first_unparsable_line(std::string_view text);

} // namespace kesa

#endif
