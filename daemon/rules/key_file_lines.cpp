#include "rules/key_file_lines.h"

#include <algorithm>
#include <functional>

#include "glib_owners.h"

namespace kesa {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r";
    size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

/* Calls visit(line number, group in force, key) for every key line, and for every group header
 * with an empty key; comments and blank lines are skipped. Leading and trailing blanks are not
 * part of a group or key name, as for GKeyFile. */
void walk_lines(std::string_view text,
                const std::function<void(unsigned, std::string_view, std::string_view)> &visit) {
    std::string_view group;
    unsigned number = 0;
    for (size_t start = 0; start <= text.size(); ++number) {
        size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            group = line.substr(1, line.rfind(']') - 1);
            visit(number + 1, group, {});
        } else if (size_t equals = line.find('='); equals != std::string_view::npos) {
            visit(number + 1, group, trimmed(line.substr(0, equals)));
        }
    }
}

bool parses(std::string_view text) {
    KeyFileOwner file(g_key_file_new());
    return g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE,
                                     nullptr) != FALSE;
}

/* The text up to the end of its first `lines` lines. */
std::string_view first_lines(std::string_view text, unsigned lines) {
    size_t end = 0;
    for (unsigned counted = 0; counted < lines; ++counted) {
        size_t newline = text.find('\n', end);
        if (newline == std::string_view::npos) {
            return text;
        }
        end = newline + 1;
    }
    return text.substr(0, end);
}

} // namespace

unsigned group_line(std::string_view text, std::string_view group) {
    unsigned found = 0;
    walk_lines(text, [&](unsigned number, std::string_view in_group, std::string_view key) {
        if (found == 0 && key.empty() && in_group == group) {
            found = number;
        }
    });
    return found;
}

unsigned key_line(std::string_view text, std::string_view group, std::string_view key) {
    unsigned found = 0;
    walk_lines(text, [&](unsigned number, std::string_view in_group, std::string_view name) {
        if (in_group == group && name == key) {
            found = number;
        }
    });
    return found;
}

unsigned first_unparsable_line(std::string_view text) {
    if (parses(text)) {
        return 0;
    }
    /* GKeyFile parses line by line and stops at the first bad one, so a prefix of the text
     * fails exactly when it holds that line: search for the shortest failing prefix. */
    unsigned good = 0;
    unsigned bad = 1;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
        ++bad;
    }
    while (bad - good > 1) {
        unsigned middle = good + (bad - good) / 2;
        if (parses(first_lines(text, middle))) {
            good = middle;
        } else {
            bad = middle;
        }
    }
    return bad;
}

} // namespace kesa
