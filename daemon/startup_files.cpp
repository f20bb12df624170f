/*
 * Reads the start-up files with fgets into a 100-byte buffer, so each piece holds at most 99
 * characters. The first piece containing the key gives the text after it; a line longer than one
 * piece is split, so its value is cut at the piece end. The locale falls back to the default, and
 * the bus address loses its closing quote.
 */
#include "startup_files.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kLineBuffer = 100;

struct FileCloser {
    void operator()(FILE *file) const { fclose(file); }
};

} // namespace

std::optional<std::string> value_after_key(const char *path, std::string_view key) {
    // The deleter runs on every return with an open file; unique_ptr does not call it for a null
    // pointer.
    std::unique_ptr<FILE, FileCloser> file(fopen(path, "r"));
    if (!file) {
        return std::nullopt;
    }
    char line[kLineBuffer];
    while (fgets(line, sizeof line, file.get()) != nullptr) {
        // The piece ends at the first NUL byte, since its length is taken with strlen.
        std::string_view piece(line);
        size_t at = piece.find(key);
        if (at == std::string_view::npos) {
            continue;
        }
        // The key may sit anywhere in the piece: "XLANG=fi_FI" also yields "fi_FI".
        std::string_view value = piece.substr(at + key.size());
        // The newline is present only when the whole line fit in the piece.
        if (!value.empty() && value.back() == '\n') {
            value.remove_suffix(1);
        }
        return std::string(value);
    }
    return std::nullopt;
}

std::string locale_from_file(const char *path) {
    return value_after_key(path, "LANG=").value_or(kDefaultLocale);
}

std::optional<std::string> session_bus_address_from_file(const char *path) {
    std::optional<std::string> value = value_after_key(path, "DBUS_SESSION_BUS_ADDRESS='");
    // Only one trailing quote is removed: "DBUS_SESSION_BUS_ADDRESS='x'" yields "x".
    if (value && !value->empty() && value->back() == '\'') {
        value->pop_back();
    }
    return value;
}
