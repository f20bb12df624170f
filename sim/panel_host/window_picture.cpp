/*
 * Photographs a widget offscreen and waits a set number of frames before acting. AfterFrames
 * counts frames with a tick callback and calls ready once, after which the toolkit drops the
 * callback. save_png snapshots the widget at its current size into a render node, renders that
 * node into a texture with the window's own renderer, and writes it as PNG, returning the reason
 * at the first step that fails.
 */
#include "window_picture.h"

namespace panelview {

namespace {

struct RenderNodeUnref {
    void operator()(GskRenderNode *node) const { gsk_render_node_unref(node); }
};
using RenderNodeOwner = std::unique_ptr<GskRenderNode, RenderNodeUnref>;

// Records the widget through a paintable into a fresh snapshot. Freeing the snapshot yields its
// render node, which is null when nothing was drawn.
RenderNodeOwner snapshot_of(GtkWidget *widget, int width, int height) {
    const kesa::ObjectOwner<GdkPaintable> paintable(gtk_widget_paintable_new(widget));
    GtkSnapshot *snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable.get(), snapshot, width, height);
    return RenderNodeOwner(gtk_snapshot_free_to_node(snapshot));
}

} // namespace

AfterFrames::AfterFrames(GtkWidget *widget, int count, std::function<void()> ready)
    : widget_(GTK_WIDGET(g_object_ref(widget))), frames_left_(count), ready_(std::move(ready)) {
    tick_ = gtk_widget_add_tick_callback(widget, on_frame, this, nullptr);
}

AfterFrames::~AfterFrames() {
    if (tick_ != 0) {
        gtk_widget_remove_tick_callback(widget_.get(), tick_);
    }
}

gboolean AfterFrames::on_frame(GtkWidget *, GdkFrameClock *, gpointer self) {
    auto *waiting = static_cast<AfterFrames *>(self);
    // This is a pre-decrement. With count 2, the first frame leaves 1 and continues, and the
    // second reaches 0 and calls ready. A count of 0 or 1 fires on the first frame.
    if (--waiting->frames_left_ > 0) {
        return G_SOURCE_CONTINUE;
    }
    /* The toolkit removes the callback on G_SOURCE_REMOVE; the destructor must not. */
    waiting->tick_ = 0;
    waiting->ready_();
    return G_SOURCE_REMOVE;
}

std::string save_png(GtkWidget *widget, const std::string &path) {
    const int width = gtk_widget_get_width(widget);
    const int height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) {
        return "the window is not shown";
    }
    GskRenderer *renderer = gtk_native_get_renderer(gtk_widget_get_native(widget));
    if (renderer == nullptr) {
        return "the window has no renderer";
    }
    const RenderNodeOwner node = snapshot_of(widget, width, height);
    if (!node) {
        return "the window drew nothing";
    }
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    const kesa::ObjectOwner<GdkTexture> texture(
        gsk_renderer_render_texture(renderer, node.get(), &bounds));
    if (!texture) {
        return "the picture could not be rendered";
    }
    if (!gdk_texture_save_to_png(texture.get(), path.c_str())) {
        return "cannot write " + path;
    }
    return {};
}

} // namespace panelview
