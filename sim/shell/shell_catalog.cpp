/*
 * Makes the simulator's catalog take effect. It checks that the folder exists, makes sure the
 * message locale is not C or POSIX, adds English to LANGUAGE and passes the folder to
 * pelo_set_platform_catalog.
 */
#include "shell_catalog.h"

#include <pelo.h>

#include <glib.h>

#include <clocale>
#include <string_view>

namespace shell {

namespace {

constexpr const char *kCatalogLanguage = "en";
constexpr const char *kTranslatingLocale = "C.UTF-8";

/* gettext answers every message untranslated in the C locale. */
bool ensure_translating_locale() {
    const char *messages = std::setlocale(LC_MESSAGES, nullptr);
    // A null query result is treated as C, which leads to switching.
    const std::string_view current = messages != nullptr ? messages : "C";
    if (current != "C" && current != "POSIX")
        return true;
    // LC_ALL is switched, not only messages, so the whole process runs in C.UTF-8.
    if (std::setlocale(LC_ALL, kTranslatingLocale) != nullptr)
        return true;
    g_printerr("shell: locale %s is not available: texts stay untranslated\n", kTranslatingLocale);
    return false;
}

/* LANGUAGE lists the languages gettext tries in turn; the catalog is English. */
void add_catalog_language() {
    const char *languages = g_getenv("LANGUAGE");
    if (languages == nullptr || *languages == '\0') {
        g_setenv("LANGUAGE", kCatalogLanguage, TRUE);
        return;
    }
    // Colons wrap the list so that only a whole entry matches. LANGUAGE=de:fr gives ":de:fr:",
    // which lacks ":en:", so the result is de:fr:en. An entry like en_GB does not count as en.
    const std::string list = std::string(":") + languages + ":";
    if (list.find(std::string(":") + kCatalogLanguage + ":") == std::string::npos)
        g_setenv("LANGUAGE", (std::string(languages) + ":" + kCatalogLanguage).c_str(), TRUE);
}

} // namespace

bool use_catalog(const std::string &locale_dir) {
    if (!g_file_test(locale_dir.c_str(), G_FILE_TEST_IS_DIR)) {
        g_printerr("shell: message catalog %s does not exist\n", locale_dir.c_str());
        return false;
    }
    if (!ensure_translating_locale())
        return false;
    add_catalog_language();
    pelo_set_platform_catalog(locale_dir.c_str());
    return true;
}

} // namespace shell
