/*
 * Reads the locale and session bus files whole and hands their text to the parsers in
 * rules/startup_lines.
 */
#include "root/startup_files.h"

#include <cstdio>
#include <memory>

#include "rules/startup_lines.h"

namespace kesa {

namespace {

struct FileCloser {
    void operator()(FILE *file) const { fclose(file); }
};

std::optional<std::string> read_text_file(const char *path) {
    // FileCloser closes the file on every return path, and it is never called when fopen failed.
    std::unique_ptr<FILE, FileCloser> file(fopen(path, "r"));
    if (!file) {
        return std::nullopt;
    }
    std::string text;
    char chunk[4096];
    size_t got = 0;
    // Reads 4096-byte chunks until fread returns 0 at end of file or on an error, so a read error
    // yields the text read so far.
    while ((got = fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        text.append(chunk, got);
    }
    return text;
}

} // namespace

std::string locale_from_file(const char *path) {
    // A missing file parses as empty text.
    return locale_from_text(read_text_file(path).value_or(""));
}

std::optional<std::string> session_bus_address_from_file(const char *path) {
    std::optional<std::string> text = read_text_file(path);
    // A file that cannot be opened gives no address, and the variable is then left unset.
    return text ? session_bus_address_from_text(*text) : std::nullopt;
}

} // namespace kesa
