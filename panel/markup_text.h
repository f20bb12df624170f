// Texts of the service and the bus go into labels that read Pango markup (row subtitles, the
// status page's description): escaped, so that a '<' or '&' in them is shown as written.
#pragma once

#include <glib.h>

#include <string>

#include "glib_owners.h"

namespace kesapanel {

inline std::string markup_escaped(const std::string &text) {
    const kesa::StringOwner escaped(g_markup_escape_text(text.c_str(), -1));
    return escaped.get();
}

} // namespace kesapanel
