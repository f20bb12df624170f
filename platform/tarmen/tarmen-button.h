/* Widget toolkit: a button with a title line and a value line and an optional image beside
 * them. */
#ifndef TARMEN_BUTTON_H
#define TARMEN_BUTTON_H

#include <gtk/gtk.h>

G_BEGIN_DECLS

/* Size flags: a height class combined with a width class. */
typedef enum {
    TARMEN_SIZE_AUTO_WIDTH = 0,    /* as wide as the content */
    TARMEN_SIZE_FINGER_HEIGHT = 4, /* tall enough to be hit with a finger */
} TarmenSizeFlags;

typedef enum {
    TARMEN_BUTTON_ARRANGEMENT_HORIZONTAL = 0, /* value beside the title */
    TARMEN_BUTTON_ARRANGEMENT_VERTICAL = 1,   /* title above the value */
} TarmenButtonArrangement;

typedef enum {
    TARMEN_BUTTON_STYLE_NORMAL = 0, /* value drawn like the title */
    TARMEN_BUTTON_STYLE_PICKER = 1, /* value drawn as a secondary text */
} TarmenButtonStyle;

/* The height that TARMEN_SIZE_FINGER_HEIGHT asks for, in pixels. */
#define TARMEN_FINGER_HEIGHT 70

#define TARMEN_TYPE_BUTTON (tarmen_button_get_type())
#define TARMEN_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), TARMEN_TYPE_BUTTON, TarmenButton))
#define TARMEN_IS_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), TARMEN_TYPE_BUTTON))

typedef struct _TarmenButton TarmenButton;
typedef struct _TarmenButtonClass TarmenButtonClass;

struct _TarmenButton {
    GtkButton parent;
};

struct _TarmenButtonClass {
    GtkButtonClass parent_class;
};

GType tarmen_button_get_type(void);

/* A new button; size takes TarmenSizeFlags, arrangement a TarmenButtonArrangement. Its content
 * sits in a GtkAlignment, so gtk_button_set_alignment() places it. */
GtkWidget *tarmen_button_new(gint size, TarmenButtonArrangement arrangement);

void tarmen_button_set_style(TarmenButton *button, TarmenButtonStyle style);

/* Set the title and value lines; the button keeps copies. NULL hides the line. */
void tarmen_button_set_title(TarmenButton *button, const gchar *title);
void tarmen_button_set_value(TarmenButton *button, const gchar *value);

/* Shows image beside the texts, replacing an earlier one. */
void tarmen_button_set_image(TarmenButton *button, GtkWidget *image);

/* What the button shows: the texts (empty when unset) and the image (NULL when unset). */
const gchar *tarmen_button_get_title(TarmenButton *button);
const gchar *tarmen_button_get_value(TarmenButton *button);
GtkWidget *tarmen_button_get_image(TarmenButton *button);
TarmenButtonStyle tarmen_button_get_style(TarmenButton *button);

G_END_DECLS

#endif
