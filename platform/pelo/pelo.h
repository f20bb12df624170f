/* Application framework: the application context and the control-panel applet launcher.
 *
 * On a development machine there are no control-panel applets: a launch is recorded and
 * printed on standard output (which applet, for which application, whether the user asked for
 * it). When a platform catalog folder is set, every context initialisation binds the text domains
 * of that locale tree to it, so the platform's texts come from there instead of the system's
 * folders. */
#ifndef PELO_H
#define PELO_H

#include <glib.h>

G_BEGIN_DECLS

typedef struct _PeloContext PeloContext;

typedef enum {
    PELO_OK = 0,
    PELO_ERROR = -1,
    PELO_INVALID = -2,
} PeloReturn;

/* A new context for the application name and version; activation asks for the application to
 * be started on demand; main_context NULL means the default main context. */
PeloContext *pelo_initialize(const gchar *application, const gchar *version, gboolean activation,
                             GMainContext *main_context);

/* Releases a context; NULL is ignored. */
void pelo_deinitialize(PeloContext *context);

/* Opens the control-panel applet in the library file, handing it data; user_activated says
 * whether a user action asked for it. */
PeloReturn pelo_cp_plugin_execute(PeloContext *context, const gchar *file, gpointer data,
                                  gboolean user_activated);

/* Development machine: the platform's locale tree (a folder of LANG/LC_MESSAGES/DOMAIN.mo), or
 * NULL for none. Binds its domains at once and again at each pelo_initialize(). */
void pelo_set_platform_catalog(const gchar *locale_dir);

/* Development machine: contexts initialised and not yet released. */
guint pelo_live_context_count(void);

/* Development machine: the applet launches so far, oldest first. */
typedef struct {
    const gchar *application; /* of the launching context; NULL for a launch without context */
    const gchar *file;
    gpointer data;
    gboolean user_activated;
} PeloAppletLaunch;

guint pelo_applet_launch_count(void);
/* The launch at index; the strings belong to the framework. FALSE for an index out of range. */
gboolean pelo_applet_launch_get(guint index, PeloAppletLaunch *launch);

G_END_DECLS

#endif
