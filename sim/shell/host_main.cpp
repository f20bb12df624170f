// kesa-shell-host: loads status-menu plug-ins into a window laid out like the handset's status
// menu. Prints what the items show whenever it changes; optionally saves a screenshot once the
// window has settled, or takes commands on standard input (for scripts).
#include "item_view.h"
#include "shell_catalog.h"
#include "shell_icons.h"
#include "status_menu_host.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// GOption fills these in and allocates the strings and arrays, which are freed here when main
// returns. settle_ms stays 10000 unless --settle-timeout is given.
struct Options {
    gchar *catalog = nullptr;
    gchar **icon_dirs = nullptr;
    gchar *screenshot = nullptr;
    gboolean control = FALSE;
    gint settle_ms = 10000;
    gchar **plugins = nullptr;

    ~Options() {
        g_free(catalog);
        g_strfreev(icon_dirs);
        g_free(screenshot);
        g_strfreev(plugins);
    }
};

void print_line(const std::string &line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

/* Prints each line of the view that differs from what was printed last. */
class ViewPrinter {
  public:
    explicit ViewPrinter(shell::StatusMenuHost &host) : host_(host) {}

    // Builds the whole view as keyed lines, then prints each one that differs from what was last
    // printed under its key, or every line when all is set. The map orders its keys, so banners
    // comes before the items and item 10 comes before item 2.
    void print_changes(bool all = false) {
        std::map<std::string, std::string> view;
        const auto items = host_.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            view["item " + std::to_string(i)] =
                shell::describe_item(items[i], host_.status_icon_of(items[i]));
        }
        std::string banners;
        for (const std::string &text : host_.visible_banners())
            banners += (banners.empty() ? "" : "; ") + text;
        // With no banner the line reads none, so the key is always present and a banner going away
        // is printed as a change.
        view["banners"] = banners.empty() ? "none" : banners;
        for (const auto &[key, line] : view) {
            if (all || printed_[key] != line)
                print_line(key + ": " + line);
            printed_[key] = line;
        }
    }

  private:
    shell::StatusMenuHost &host_;
    std::map<std::string, std::string> printed_;
};

struct Session {
    shell::StatusMenuHost &host;
    ViewPrinter &printer;
    std::chrono::milliseconds settle_time;
};

bool take_screenshot(Session &session, const std::string &file) {
    // Either failure prints only the error line, never the screenshot line a script waits for.
    if (!session.host.settle(session.settle_time) || !session.host.save_screenshot(file)) {
        print_line("error: screenshot " + file + " failed");
        return false;
    }
    print_line("screenshot: " + file);
    return true;
}

void tap(Session &session, std::size_t index) {
    const auto items = session.host.items();
    // An index past the end and an item without a button get the same error.
    GtkWidget *button = index < items.size() ? shell::find_button(items[index]) : nullptr;
    if (button == nullptr) {
        print_line("error: item " + std::to_string(index) + " has no button");
        return;
    }
    gtk_button_clicked(GTK_BUTTON(button));
    print_line("tapped: item " + std::to_string(index));
}

void run_command(Session &session, const std::string &line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "screenshot") {
        std::string file;
        // The file name is the rest of the line after leading blanks, so it may contain spaces.
        std::getline(words >> std::ws, file);
        if (file.empty())
            print_line("error: screenshot needs a file name");
        else
            take_screenshot(session, file);
    } else if (command == "tap") {
        std::size_t index = 0;
        // Without a readable number, index stays 0, so a bare tap taps item 0.
        words >> index;
        tap(session, index);
    } else if (command == "view") {
        session.printer.print_changes(true);
    } else if (command == "quit") {
        gtk_main_quit();
    } else if (!command.empty()) {
        print_line("error: unknown command " + command);
    }
}

gboolean on_command(GIOChannel *channel, GIOCondition, gpointer data) {
    gchar *line = nullptr;
    gsize length = 0;
    GError *error = nullptr;
    // Reads one line per wakeup. A normal read hands over the line, which is freed here after its
    // trailing newline is stripped in place.
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, &error);
    if (status == G_IO_STATUS_NORMAL) {
        std::unique_ptr<gchar, decltype(&g_free)> owned(line, g_free);
        run_command(*static_cast<Session *>(data), g_strchomp(line));
        return G_SOURCE_CONTINUE;
    }
    if (status == G_IO_STATUS_AGAIN)
        return G_SOURCE_CONTINUE;
    if (error != nullptr) {
        g_printerr("kesa-shell-host: cannot read commands: %s\n", error->message);
        g_error_free(error);
    }
    // End of input or a read error quits, so closing standard input ends the program.
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

bool parse_options(int &argc, char **&argv, Options &options) {
    // G_OPTION_REMAINING gathers the leftover arguments as plug-in paths; the empty entry ends the
    // table.
    const GOptionEntry entries[] = {
        {"catalog", 0, 0, G_OPTION_ARG_FILENAME, &options.catalog,
         "Bind the platform's text domains to the locale tree DIR", "DIR"},
        {"icons", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &options.icon_dirs,
         "Look up icons in DIR too (may be repeated)", "DIR"},
        {"screenshot", 0, 0, G_OPTION_ARG_FILENAME, &options.screenshot,
         "Save a PNG of the window once it has settled, then end (unless --control)", "FILE"},
        {"control", 0, 0, G_OPTION_ARG_NONE, &options.control,
         "Take commands on standard input: screenshot FILE, tap [N], view, quit", nullptr},
        {"settle-timeout", 0, 0, G_OPTION_ARG_INT, &options.settle_ms,
         "Longest wait for the window to be drawn, in ms (default 10000)", "MS"},
        {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &options.plugins, nullptr, nullptr},
        {},
    };
    GOptionContext *context = g_option_context_new("PLUGIN.so... - a status menu for plug-ins");
    g_option_context_add_main_entries(context, entries, nullptr);
    // GTK's own options are parsed too, and TRUE opens the default display as part of parsing.
    g_option_context_add_group(context, gtk_get_option_group(TRUE));
    GError *error = nullptr;
    const bool parsed = g_option_context_parse(context, &argc, &argv, &error);
    g_option_context_free(context);
    if (!parsed) {
        g_printerr("kesa-shell-host: %s\n", error->message);
        g_error_free(error);
        return false;
    }
    if (options.plugins == nullptr) {
        g_printerr("kesa-shell-host: name at least one plug-in file\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!parse_options(argc, argv, options))
        return 2;
    // Parsing has initialised GTK and set the locale by now, which use_catalog needs before it
    // runs.
    if (options.catalog != nullptr && !shell::use_catalog(options.catalog))
        return 1;
    for (gchar **dir = options.icon_dirs; dir != nullptr && *dir != nullptr; ++dir)
        shell::add_icon_dir(*dir);

    shell::StatusMenuHost host;
    bool loaded = false;
    for (gchar **plugin = options.plugins; *plugin != nullptr; ++plugin)
        loaded = host.load_plugin(*plugin) || loaded;
    if (!loaded)
        return 1;
    g_signal_connect(host.window(), "delete-event", G_CALLBACK(gtk_main_quit), nullptr);

    ViewPrinter printer(host);
    Session session{host, printer, std::chrono::milliseconds(options.settle_ms)};
    host.show();
    // Nothing is printed until the window is first drawn; timing out exits 1.
    if (!host.settle(session.settle_time))
        return 1;
    printer.print_changes(true);
    // The full view goes out once before the listener is set, so later output holds only changes.
    host.set_change_listener([&printer] { printer.print_changes(); });

    if (options.screenshot != nullptr) {
        if (!take_screenshot(session, options.screenshot))
            return 1;
        // With --screenshot alone the program ends after saving, without running a main loop.
        if (!options.control)
            return 0;
    }
    if (options.control) {
        // Descriptor 0 is standard input. The watch keeps its own reference to the channel, so
        // ours can be dropped at once.
        GIOChannel *input = g_io_channel_unix_new(0);
        g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_command, &session);
        g_io_channel_unref(input);
    }
    gtk_main();
    return 0;
}
