// The simulator's English message catalog for the platform's text domains.
#pragma once

#include <string>

namespace shell {

// Binds the text domains of the locale tree `locale_dir` (LANG/LC_MESSAGES/DOMAIN.mo) now and
// at every application-framework initialisation, so that they win over the system folders a
// plug-in binds its domains to. Translation needs a message locale other than C: when the
// process has none, switches it to C.UTF-8. Adds English to the languages gettext tries.
// Call after gtk_init(), which sets the locale from the environment. False, with the reason
// printed, when the catalog cannot be used.
bool use_catalog(const std::string &locale_dir);

} // namespace shell
