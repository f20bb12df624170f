/*
 * Assembles the window and links its rows to one Transmitter: each row's callback calls a
 * Transmitter setter with a Done from answer_to, and transmitter events call show_service. The
 * PanelWindow is owned by its GtkWindow through object data, so it is destroyed when the window is
 * disposed. show_service chooses between the controls and the presence page and passes the status
 * to each row. force is true only after a refusal, so only then are drafts discarded.
 */
#include "panel_window.h"

#include <utility>

#include "toasts.h"

namespace kesapanel {

namespace {

constexpr const char *kOwnerKey = "kesa-panel-window";
// How often a window in focus reads the service again (see FocusRefresh).
constexpr std::chrono::seconds kFocusRefreshInterval{2};

// The window's data: the parts go when the window is disposed, after its widgets have let go
// of their handlers.
void release_window(gpointer data) {
    // Wrapping the raw pointer in a temporary unique_ptr deletes the PanelWindow at the end of the
    // statement.
    std::unique_ptr<PanelWindow>(static_cast<PanelWindow *>(data));
}

// A row on its own, in the boxed look of the other groups.
GtkWidget *framed(GtkWidget *row) {
    GtkWidget *group = adw_preferences_group_new();
    adw_preferences_group_add(ADW_PREFERENCES_GROUP(group), row);
    return group;
}

} // namespace

GtkWindow *PanelWindow::create(GtkApplication *app, const std::optional<std::string> &address) {
    auto panel = std::make_unique<PanelWindow>(Key{}, app, address);
    GtkWidget *window = panel->window_;
    // Ownership passes to the window here; release() keeps the unique_ptr from deleting the
    // PanelWindow when create returns.
    g_object_set_data_full(G_OBJECT(window), kOwnerKey, panel.release(), release_window);
    return GTK_WINDOW(window);
}

PanelWindow::PanelWindow(Key, GtkApplication *app, const std::optional<std::string> &address)
    : window_(adw_application_window_new(app)), toasts_(adw_toast_overlay_new()),
      stack_(gtk_stack_new()), controls_(nullptr), power_([this](bool on) {
          transmitter_->set_enabled(on, answer_to(on ? Change::switch_on : Change::switch_off));
      }),
      frequency_({.tune =
                      [this](std::uint32_t khz) {
                          transmitter_->set_frequency(khz, answer_to(Change::frequency));
                      },
                  .invalid = [this](const std::string &message) { show_message(message); }}),
      rds_({.station_name =
                [this](const std::string &name) {
                    transmitter_->set_rds_ps(name, answer_to(Change::station_name));
                },
            .radio_text =
                [this](const std::string &text) {
                    transmitter_->set_rds_text(text, answer_to(Change::radio_text));
                }}),
      presence_([this] { transmitter_->refresh(); }), messages_(ADW_TOAST_OVERLAY(toasts_)) {
    gtk_window_set_title(GTK_WINDOW(window_), "FM Transmitter");
    gtk_window_set_icon_name(GTK_WINDOW(window_), "com.kavri.KESa.Panel");
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 640);
    /* The narrowest phone the window is made for. */
    gtk_widget_set_size_request(window_, 360, 300);

    GtkWidget *header = adw_header_bar_new();
    adw_header_bar_set_title_widget(ADW_HEADER_BAR(header),
                                    adw_window_title_new("FM Transmitter", nullptr));

    // Built after the rows exist; show_service at the end relies on controls_ being set.
    controls_ = build_controls();
    gtk_widget_set_name(stack_, "panel-stack");
    gtk_stack_add_named(GTK_STACK(stack_), controls_, "controls");
    gtk_stack_add_named(GTK_STACK(stack_), presence_.page(), "presence");
    gtk_widget_set_vexpand(stack_, TRUE);
    gtk_widget_set_name(toasts_, "toasts");
    adw_toast_overlay_set_child(ADW_TOAST_OVERLAY(toasts_), stack_);

    GtkWidget *content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_append(GTK_BOX(content), header);
    gtk_box_append(GTK_BOX(content), toasts_);
    adw_application_window_set_content(ADW_APPLICATION_WINDOW(window_), content);

    kesaclient::Transmitter::Events events;
    events.changed = [this] { show_service(false); };
    events.error = [this](const std::string &message_id) {
        show_message(error_signal_message(message_id));
    };
    // transmitter_ is created only once every widget that show_service touches exists.
    transmitter_ = std::make_unique<kesaclient::Transmitter>(address, std::move(events));
    focus_refresh_ =
        std::make_unique<FocusRefresh>(GTK_WINDOW(window_), kFocusRefreshInterval, [this] {
            transmitter_->refresh(kesaclient::StartService::no);
        });
    // Shows the initial presence before any event arrives; with no status yet, only the presence
    // part is filled.
    show_service(false);
}

PanelWindow::~PanelWindow() = default;

PanelWindow *PanelWindow::of(GtkWindow *window) {
    return static_cast<PanelWindow *>(g_object_get_data(G_OBJECT(window), kOwnerKey));
}

void PanelWindow::read_again(std::function<void()> then) {
    // then still runs, synchronously, so a caller waiting on it is not left without an answer.
    if (transmitter_->presence() == kesaclient::Presence::unreachable) {
        then();
        return;
    }
    transmitter_->refresh(kesaclient::StartService::no, std::move(then));
}

void PanelWindow::dismiss_messages() {
    messages_.dismiss_all();
}

GtkWidget *PanelWindow::build_controls() {
    GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 24);
    gtk_widget_set_margin_top(page, 24);
    gtk_widget_set_margin_bottom(page, 24);
    gtk_widget_set_margin_start(page, 12);
    gtk_widget_set_margin_end(page, 12);
    gtk_box_append(GTK_BOX(page), presence_.note());
    gtk_box_append(GTK_BOX(page), framed(power_.widget()));
    gtk_box_append(GTK_BOX(page), frequency_.tuner());
    gtk_box_append(GTK_BOX(page), frequency_.group());
    gtk_box_append(GTK_BOX(page), rds_.group());

    GtkWidget *clamp = adw_clamp_new();
    // Content is capped at 560 px wide; below 400 px it takes the full width.
    adw_clamp_set_maximum_size(ADW_CLAMP(clamp), 560);
    adw_clamp_set_tightening_threshold(ADW_CLAMP(clamp), 400);
    adw_clamp_set_child(ADW_CLAMP(clamp), page);

    GtkWidget *scrolled = gtk_scrolled_window_new();
    gtk_widget_set_name(scrolled, "controls");
    // There is no horizontal scrolling, since the clamp narrows instead; vertical scrolling
    // appears when the page is taller than the window.
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scrolled), clamp);
    return scrolled;
}

void PanelWindow::show_service(bool force) {
    const std::optional<kesaclient::DeviceStatus> &status = transmitter_->status();
    // Presence decides the visible page, and a stopped service with a known status still counts as
    // usable.
    const bool usable = presence_.show(transmitter_->presence(), transmitter_->presence_detail(),
                                       status.has_value());
    gtk_stack_set_visible_child(GTK_STACK(stack_), usable ? controls_ : presence_.page());
    // With no status, the rows keep their last values.
    if (!status) {
        return;
    }
    power_.show(*status);
    frequency_.show(*status, force);
    rds_.show(*status, force);
}

void PanelWindow::show_message(const std::string &text) {
    messages_.show(text);
}

kesaclient::Transmitter::Done PanelWindow::answer_to(Change change) {
    // Only a failure gets a reaction; a success leaves the rows as they are until the next
    // show_service.
    return [this, change](const std::optional<kesaclient::Failure> &failure) {
        if (failure) {
            refused(change, *failure);
        }
    };
}

void PanelWindow::refused(Change change, const kesaclient::Failure &failure) {
    show_message(refusal_message(change, failure));
    /* Nothing changed: every value goes back to what the service holds. */
    show_service(true);
}

} // namespace kesapanel
