/* The two-line button: a GtkButton whose content is an alignment holding an image slot and a
 * box with the title and value labels. */
#include "tarmen-button.h"

namespace {

// Children made by build_content. content_box holds the image slot first and the text box after
// it, which is why set_image moves the image to position 0. The code takes no references of its
// own on these widgets; they belong to the button's widget tree.
struct TarmenButtonPrivate {
    GtkWidget *content_box; /* image first, then the text box */
    GtkWidget *title_label;
    GtkWidget *value_label;
    GtkWidget *image;
    TarmenButtonStyle style;
};

constexpr gint content_spacing = 8;
constexpr double secondary_text_scale = PANGO_SCALE_SMALL;
/* Colour of the value line in picker style. */
constexpr GdkColor secondary_text_colour = {0, 0x2a00, 0x6500, 0xc400};

} // namespace

G_DEFINE_TYPE_WITH_PRIVATE(TarmenButton, tarmen_button, GTK_TYPE_BUTTON)

static TarmenButtonPrivate *private_of(TarmenButton *button) {
    return static_cast<TarmenButtonPrivate *>(tarmen_button_get_instance_private(button));
}

static void tarmen_button_class_init(TarmenButtonClass *) {}

// Leaves every child null. Only tarmen_button_new builds them, so a button made by g_object_new
// alone has no labels to set.
static void tarmen_button_init(TarmenButton *button) {
    TarmenButtonPrivate *priv = private_of(button);
    priv->content_box = nullptr;
    priv->title_label = nullptr;
    priv->value_label = nullptr;
    priv->image = nullptr;
    priv->style = TARMEN_BUTTON_STYLE_NORMAL;
}

// Aligned left and centred vertically, so the title and value lines start at the same edge.
static GtkWidget *new_line_label() {
    GtkWidget *label = gtk_label_new(nullptr);
    gtk_misc_set_alignment(GTK_MISC(label), 0.0, 0.5);
    return label;
}

// NULL empties the label and hides it, so the getters give an empty string for an unset line. Any
// other text, including the empty string, shows the line.
static void set_line(GtkWidget *label, const gchar *text) {
    gtk_label_set_text(GTK_LABEL(label), text != nullptr ? text : "");
    gtk_widget_set_visible(label, text != nullptr);
}

// An alignment with scale 0 keeps the content at its natural size. The vertical arrangement stacks
// title over value with no gap; the horizontal one sets them side by side, content_spacing apart.
// The text box is packed at the end, leaving the start for the image.
static void build_content(TarmenButton *button, TarmenButtonArrangement arrangement) {
    TarmenButtonPrivate *priv = private_of(button);
    GtkWidget *alignment = gtk_alignment_new(0.5, 0.5, 0.0, 0.0);
    priv->content_box = gtk_hbox_new(FALSE, content_spacing);
    GtkWidget *text_box = arrangement == TARMEN_BUTTON_ARRANGEMENT_VERTICAL
                              ? gtk_vbox_new(FALSE, 0)
                              : gtk_hbox_new(FALSE, content_spacing);
    priv->title_label = new_line_label();
    priv->value_label = new_line_label();
    gtk_box_pack_start(GTK_BOX(text_box), priv->title_label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(text_box), priv->value_label, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(priv->content_box), text_box, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(alignment), priv->content_box);
    gtk_container_add(GTK_CONTAINER(button), alignment);
    // Each container is shown one by one, so the labels can stay hidden until set_line shows them.
    gtk_widget_show(alignment);
    gtk_widget_show(priv->content_box);
    gtk_widget_show(text_box);
    set_line(priv->title_label, nullptr);
    set_line(priv->value_label, nullptr);
}

GtkWidget *tarmen_button_new(gint size, TarmenButtonArrangement arrangement) {
    auto *button = TARMEN_BUTTON(g_object_new(TARMEN_TYPE_BUTTON, nullptr));
    build_content(button, arrangement);
    // Only the height is requested; a width of -1 keeps the natural width. Other bits of size are
    // not looked at.
    if ((size & TARMEN_SIZE_FINGER_HEIGHT) != 0)
        gtk_widget_set_size_request(GTK_WIDGET(button), -1, TARMEN_FINGER_HEIGHT);
    return GTK_WIDGET(button);
}

void tarmen_button_set_style(TarmenButton *button, TarmenButtonStyle style) {
    g_return_if_fail(TARMEN_IS_BUTTON(button));
    TarmenButtonPrivate *priv = private_of(button);
    priv->style = style;
    GtkWidget *value = priv->value_label;
    // Any style other than picker clears the colour overrides and the attributes, undoing an
    // earlier picker style.
    if (style != TARMEN_BUTTON_STYLE_PICKER) {
        gtk_widget_modify_fg(value, GTK_STATE_NORMAL, nullptr);
        gtk_widget_modify_fg(value, GTK_STATE_PRELIGHT, nullptr);
        gtk_label_set_attributes(GTK_LABEL(value), nullptr);
        return;
    }
    // The colour is set for both the normal and the prelight state, so the value line keeps it
    // under the pointer.
    gtk_widget_modify_fg(value, GTK_STATE_NORMAL, &secondary_text_colour);
    gtk_widget_modify_fg(value, GTK_STATE_PRELIGHT, &secondary_text_colour);
    PangoAttrList *attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_scale_new(secondary_text_scale));
    gtk_label_set_attributes(GTK_LABEL(value), attributes);
    // The label keeps its own reference to the list, so this drops only the local one.
    pango_attr_list_unref(attributes);
}

void tarmen_button_set_title(TarmenButton *button, const gchar *title) {
    g_return_if_fail(TARMEN_IS_BUTTON(button));
    set_line(private_of(button)->title_label, title);
}

void tarmen_button_set_value(TarmenButton *button, const gchar *value) {
    g_return_if_fail(TARMEN_IS_BUTTON(button));
    set_line(private_of(button)->value_label, value);
}

void tarmen_button_set_image(TarmenButton *button, GtkWidget *image) {
    g_return_if_fail(TARMEN_IS_BUTTON(button));
    TarmenButtonPrivate *priv = private_of(button);
    // Removing the old image drops the box's reference to it; the button keeps none of its own.
    if (priv->image != nullptr)
        gtk_container_remove(GTK_CONTAINER(priv->content_box), priv->image);
    priv->image = image;
    if (image == nullptr)
        return;
    // Packed at the start and then moved to index 0, so the image comes before the text box.
    gtk_box_pack_start(GTK_BOX(priv->content_box), image, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(priv->content_box), image, 0);
    gtk_widget_show(image);
}

const gchar *tarmen_button_get_title(TarmenButton *button) {
    g_return_val_if_fail(TARMEN_IS_BUTTON(button), nullptr);
    // Reads back from the label, so an unset line gives an empty string rather than NULL.
    return gtk_label_get_text(GTK_LABEL(private_of(button)->title_label));
}

const gchar *tarmen_button_get_value(TarmenButton *button) {
    g_return_val_if_fail(TARMEN_IS_BUTTON(button), nullptr);
    return gtk_label_get_text(GTK_LABEL(private_of(button)->value_label));
}

GtkWidget *tarmen_button_get_image(TarmenButton *button) {
    g_return_val_if_fail(TARMEN_IS_BUTTON(button), nullptr);
    return private_of(button)->image;
}

TarmenButtonStyle tarmen_button_get_style(TarmenButton *button) {
    g_return_val_if_fail(TARMEN_IS_BUTTON(button), TARMEN_BUTTON_STYLE_NORMAL);
    return private_of(button)->style;
}
