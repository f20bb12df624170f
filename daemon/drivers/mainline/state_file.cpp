/*
 * Keeps the settings in memory and mirrors them in a GLib key file of one group. The constructor
 * loads once: a missing file leaves the defaults, and an unreadable or unparsable one is renamed
 * aside and reported. Each store updates a member and tells the write-out schedule. The schedule's
 * callback serialises everything with contents and has the folder replace the file whole, and each
 * failing step is reported once until a replace succeeds.
 */
#include "drivers/mainline/state_file.h"

#include <glib.h>

#include "glib_owners.h"
#include "report/report.h"

namespace kesa {

namespace {

constexpr const char *kStateGroup = "transmitter";
constexpr const char *kStateFrequencyKey = "frequency";
constexpr const char *kStateEnabledKey = "enabled";
constexpr const char *kStateStationNameKey = "rds_station_name";
constexpr const char *kStateRadioTextKey = "rds_text";
constexpr const char *kHeader = " The FM transmitter's last frequency (kHz), on/off choice and RDS "
                                "texts, kept by kesad. Replaced whole at each change.";

const char *step_text(ReplaceFault::Step step) {
    switch (step) {
    case ReplaceFault::Step::open_folder:
        return text::kStateStepOpenFolder;
    case ReplaceFault::Step::unsafe_folder:
        // unsafe_folder gets its own message in write_out, which never passes it here.
        return ""; /* reported in a line of its own */
    case ReplaceFault::Step::create:
        return text::kStateStepCreate;
    case ReplaceFault::Step::write:
        return text::kStateStepWrite;
    case ReplaceFault::Step::sync:
        return text::kStateStepSync;
    case ReplaceFault::Step::rename:
        return text::kStateStepRename;
    }
    return "";
}

/* The frequency, the on/off choice and the texts of a state file's text, or why there are
 * none. */
struct ParsedState {
    unsigned frequency = 0;
    bool enabled = false;
    StoredRdsTexts texts;
    std::string fault;
};

/* A text is stored as a key file string, whose escapes (\n, \s, \\, ...) keep any character
 * of a text on one line. A missing key is a text never stored; a value that cannot be read
 * back (a broken escape, bytes that are not UTF-8) is damage. */
bool read_text(GKeyFile *file, const char *key, std::optional<std::string> &text,
               std::string &fault) {
    // With the key absent, the text stays unset and reading goes on.
    if (!g_key_file_has_key(file, kStateGroup, key, nullptr)) {
        return true;
    }
    ErrorSlot error;
    StringOwner value(g_key_file_get_string(file, kStateGroup, key, error.out()));
    if (error) {
        fault = error->message;
        return false;
    }
    text = std::string(value.get());
    return true;
}

ParsedState parse_state(const std::string &text) {
    ParsedState state;
    KeyFileOwner file(g_key_file_new());
    ErrorSlot error;
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_NONE,
                                   error.out())) {
        state.fault = error->message;
        return state;
    }
    StringOwner frequency(
        g_key_file_get_value(file.get(), kStateGroup, kStateFrequencyKey, error.out()));
    guint64 khz = 0;
    if (error) {
        state.fault = error->message;
    } else if (!g_ascii_string_to_unsigned(frequency.get(), 10, 0, G_MAXUINT32, &khz, nullptr)) {
        state.fault = text::kStateBadFrequency;
    } else {
        state.frequency = static_cast<unsigned>(khz);
        // The enabled key is required too: a missing or non-boolean value is a fault.
        state.enabled =
            g_key_file_get_boolean(file.get(), kStateGroup, kStateEnabledKey, error.out());
        if (error) {
            state.fault = error->message;
        } else if (read_text(file.get(), kStateStationNameKey, state.texts.station_name,
                             state.fault)) {
            read_text(file.get(), kStateRadioTextKey, state.texts.radio_text, state.fault);
        }
    }
    // Any fault makes load discard the whole result, so partly filled fields never reach the
    // store.
    return state;
}

} // namespace

StateFile::StateFile(StateFolder folder, std::chrono::milliseconds window)
    : folder_(std::move(folder)), path_(folder_.path() + "/" + kStateFileName),
      write_out_([this] { write_out(); }, window) {
    load();
}

void StateFile::load() {
    FolderRead read = folder_.read(kStateFileName);
    // A missing file, or a missing folder, is no damage: nothing is renamed.
    if (read.outcome == FolderRead::Outcome::missing) {
        report::formatted_line(text::kStateFileMissing, path_.c_str());
        return;
    }
    if (read.outcome == FolderRead::Outcome::failed) {
        // A file that exists but cannot be read, is not a regular file or is too large is renamed
        // aside as well.
        set_aside(read.reason);
        return;
    }
    ParsedState state = parse_state(read.text);
    if (!state.fault.empty()) {
        set_aside(state.fault);
        return;
    }
    // Members change only after a clean parse, so a fault leaves the defaults intact.
    frequency_ = state.frequency;
    enabled_ = state.enabled;
    texts_ = std::move(state.texts);
}

/* The defaults stand; the damaged file is kept for whoever wants to know what happened, and
 * the next write-out puts a sound one in its place. */
void StateFile::set_aside(const std::string &reason) {
    // rename returns the errno of a failed folder open or rename, and nothing on success.
    if (std::optional<int> error = folder_.rename(kStateFileName, kDamagedStateFileName)) {
        report::formatted_line(text::kStateFileDamagedNotKept, path_.c_str(), reason.c_str(),
                               g_strerror(*error));
    } else {
        report::formatted_line(text::kStateFileDamaged, path_.c_str(), reason.c_str(),
                               kDamagedStateFileName);
    }
}

void StateFile::store_frequency(unsigned khz) {
    frequency_ = khz;
    write_out_.changed();
}

void StateFile::store_enabled(bool on) {
    enabled_ = on;
    write_out_.changed();
}

void StateFile::store_rds_station_name(std::string_view name) {
    texts_.station_name = std::string(name);
    write_out_.changed();
}

void StateFile::store_rds_text(std::string_view text) {
    texts_.radio_text = std::string(text);
    write_out_.changed();
}

std::string StateFile::contents() const {
    KeyFileOwner file(g_key_file_new());
    g_key_file_set_uint64(file.get(), kStateGroup, kStateFrequencyKey, frequency_);
    g_key_file_set_boolean(file.get(), kStateGroup, kStateEnabledKey, enabled_ ? TRUE : FALSE);
    // An unset text writes no key, which parse_state reads back as unset rather than empty.
    if (texts_.station_name) {
        g_key_file_set_string(file.get(), kStateGroup, kStateStationNameKey,
                              texts_.station_name->c_str());
    }
    if (texts_.radio_text) {
        g_key_file_set_string(file.get(), kStateGroup, kStateRadioTextKey,
                              texts_.radio_text->c_str());
    }
    // A null group and key put the comment at the top of the file.
    g_key_file_set_comment(file.get(), nullptr, nullptr, kHeader, nullptr);
    gsize length = 0;
    StringOwner data(g_key_file_to_data(file.get(), &length, nullptr));
    return std::string(data.get(), length);
}

void StateFile::write_out() {
    std::optional<ReplaceFault> fault = folder_.replace(kStateFileName, contents());
    if (!fault) {
        // A success re-arms reporting, so a later failure of any step is reported again.
        reported_.clear();
        return;
    }
    // A step already reported since the last success stays quiet, so a failing disk does not add a
    // line at every change.
    if (!reported_.insert(fault->step).second) {
        return;
    }
    if (fault->step == ReplaceFault::Step::unsafe_folder) {
        report::formatted_line(text::kStateFolderUnsafe, folder_.path().c_str());
    } else {
        report::formatted_line(text::kStateFileNotWritten, path_.c_str(), step_text(fault->step),
                               g_strerror(fault->error));
    }
}

} // namespace kesa
