/*
 * Appends icon folders to the default icon theme, skipping folders that do not exist with a
 * message; the simulator's own folder is tried at most once per process.
 */
#include "shell_icons.h"

#include <gtk/gtk.h>

namespace shell {

void add_icon_dir(const std::string &dir) {
    if (!g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) {
        g_printerr("shell: icon folder %s does not exist\n", dir.c_str());
        return;
    }
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), dir.c_str());
}

void add_simulator_icons() {
    static bool added = false;
    if (added)
        return;
    add_icon_dir(KESA_SHELL_ICON_DIR);
    added = true;
}

} // namespace shell
