/* The user's settings in a state file of the daemon's own (the mainline profile): the
 * frequency, the on/off choice and the RDS texts once set, in a key file in the state folder. The
 * file is read once, at start; afterwards the values live here and each change is written out whole
 * on the write-out schedule: right after a lone change, once a window during a burst of changes,
 * and when the store goes. */
#ifndef KESA_STATE_FILE_H
#define KESA_STATE_FILE_H

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "base/write_out_schedule.h"
#include "drivers/settings_store.h"
#include "drivers/mainline/state_folder.h"

namespace kesa {

inline constexpr const char *kStateFileName = "state";
inline constexpr const char *kDamagedStateFileName = "state.damaged";

class StateFile final : public SettingsStore {
  public:
    /* Reads the state file of the folder. A missing file gives the defaults (no frequency,
     * off, no texts); so does a damaged one, which is kept aside under kDamagedStateFileName. Each
     * case is reported in one line. */
    explicit StateFile(StateFolder folder,
                       std::chrono::milliseconds window = WriteOutSchedule::kDefaultWindow);
    StateFile(const StateFile &) = delete;
    StateFile &operator=(const StateFile &) = delete;

    /* Never nothing: a file that could not be read has given the defaults. */
    std::optional<unsigned> read_frequency() override { return frequency_; }
    void store_frequency(unsigned khz) override;
    void store_enabled(bool on) override;
    StoredRdsTexts read_rds_texts() override { return texts_; }
    void store_rds_station_name(std::string_view name) override;
    void store_rds_text(std::string_view text) override;

    bool write_out_pending() const { return write_out_.pending(); }

  private:
    void load();
    void set_aside(const std::string &reason);
    void write_out();
    std::string contents() const;

    StateFolder folder_;
    std::string path_;
    unsigned frequency_ = 0;
    bool enabled_ = false;
    StoredRdsTexts texts_;
    /* The kinds of failure reported since the last write-out that worked: each is reported
     * once, not at every change. */
    std::set<ReplaceFault::Step> reported_;
    /* Last: its write-out at destruction still finds the values and the folder. */
    WriteOutSchedule write_out_;
};

} // namespace kesa

#endif
