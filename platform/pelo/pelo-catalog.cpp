/* The platform catalog of a development machine: a locale tree whose text domains replace the
 * platform's own catalogs. Each context initialisation binds them again, after the application
 * has bound its domains to the system's folders. */
#include "pelo-internal.h"

#include <libintl.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

// The locale tree set by pelo_set_platform_catalog. It is empty when none is set, which turns
// pelo_bind_platform_catalog into a no-op.
std::optional<std::string> &catalog_dir() {
    static std::optional<std::string> dir;
    return dir;
}

struct DirClose {
    void operator()(GDir *dir) const { g_dir_close(dir); }
};
using DirOwner = std::unique_ptr<GDir, DirClose>;

struct GFree {
    void operator()(gchar *text) const { g_free(text); }
};
using TextOwner = std::unique_ptr<gchar, GFree>;

// When the folder cannot be opened, this prints the GLib error and returns an empty owner, which
// callers then skip.
DirOwner open_dir(const std::string &path) {
    GError *error = nullptr;
    DirOwner dir(g_dir_open(path.c_str(), 0, &error));
    if (!dir) {
        g_printerr("pelo: cannot read %s: %s\n", path.c_str(), error->message);
        g_error_free(error);
    }
    return dir;
}

/* The domain names of the .mo files in one language's LC_MESSAGES folder. */
void collect_domains(const std::string &messages_dir, std::set<std::string> &domains) {
    if (!g_file_test(messages_dir.c_str(), G_FILE_TEST_IS_DIR))
        return;
    DirOwner dir = open_dir(messages_dir);
    if (!dir)
        return;
    while (const gchar *name = g_dir_read_name(dir.get())) {
        if (g_str_has_suffix(name, ".mo"))
            domains.emplace(name, std::char_traits<char>::length(name) - 3);
    }
}

// Every entry of the tree is tried as a language folder. Entries without an LC_MESSAGES folder are
// skipped quietly by collect_domains.
std::set<std::string> catalog_domains(const std::string &locale_dir) {
    std::set<std::string> domains;
    DirOwner dir = open_dir(locale_dir);
    if (!dir)
        return domains;
    while (const gchar *language = g_dir_read_name(dir.get())) {
        TextOwner messages(g_build_filename(locale_dir.c_str(), language, "LC_MESSAGES", nullptr));
        collect_domains(messages.get(), domains);
    }
    return domains;
}

} // namespace

// The folder is stored before the check, so a tree with no domains stays set and only prints a
// warning. Null clears the setting but does not unbind domains already bound.
void pelo_set_platform_catalog(const gchar *locale_dir) {
    if (locale_dir == nullptr) {
        catalog_dir().reset();
        return;
    }
    catalog_dir() = locale_dir;
    if (catalog_domains(locale_dir).empty())
        g_printerr("pelo: platform catalog %s holds no text domain\n", locale_dir);
    pelo_bind_platform_catalog();
}

// Rescans the tree on each call, so domains added since the last call are bound too. When one
// domain fails to bind, the failure is printed and the remaining domains are still bound.
void pelo_bind_platform_catalog() {
    if (!catalog_dir())
        return;
    const std::string &dir = *catalog_dir();
    for (const std::string &domain : catalog_domains(dir)) {
        if (bindtextdomain(domain.c_str(), dir.c_str()) == nullptr ||
            bind_textdomain_codeset(domain.c_str(), "UTF-8") == nullptr)
            g_printerr("pelo: cannot bind text domain %s to %s\n", domain.c_str(), dir.c_str());
    }
}
