/* Shared between the framework's own source files. */
#ifndef PELO_INTERNAL_H
#define PELO_INTERNAL_H

#include "pelo.h"

/* Binds the text domains of the platform catalog, when one is set. */
void pelo_bind_platform_catalog();

/* The application name the context was initialised with. */
const gchar *pelo_context_application(const PeloContext *context);

#endif
