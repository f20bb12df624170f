/* Widget toolkit: transient information banners.
 *
 * The toolkit records every banner it is asked to show and hands it to the presenter that the
 * shell installed; without a presenter the banner's text goes to standard output. */
#ifndef TARMEN_BANNER_H
#define TARMEN_BANNER_H

#include <gtk/gtk.h>

G_BEGIN_DECLS

/* Shows text as an information banner for widget; icon_name may be NULL. */
void tarmen_banner_show_information(GtkWidget *widget, const gchar *icon_name, const gchar *text);

typedef void (*TarmenBannerPresenter)(GtkWidget *widget, const gchar *icon_name, const gchar *text,
                                      gpointer data);

/* Installs the function that puts banners on screen (NULL removes it). */
void tarmen_banner_set_presenter(TarmenBannerPresenter presenter, gpointer data);

/* The banners shown so far, oldest first. */
guint tarmen_banner_count(void);
const gchar *tarmen_banner_text(guint index);
const gchar *tarmen_banner_icon_name(guint index); /* NULL when shown without an icon */
GtkWidget *tarmen_banner_widget(guint index);      /* NULL once the widget has been destroyed */

G_END_DECLS

#endif
