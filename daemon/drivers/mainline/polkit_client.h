/* The system's authority on who may do what: polkit, asked through its client library whether
 * a caller on the system bus may carry out one action. Each question is answered from the main
 * loop while everything else goes on. */
#ifndef KESA_POLKIT_CLIENT_H
#define KESA_POLKIT_CLIENT_H

#include <polkit/polkit.h>

#include <functional>
#include <string>

#include "glib_owners.h"

namespace kesa {

/* The action that changing the transmitter (frequency, on/off, RDS texts) stands for. */
inline constexpr const char *kControlAction = "com.kavri.KESa.control";

class PolkitClient {
  public:
    /* Told once whether the caller may do the action. A failed check (polkit unreachable or
     * failing) is told as a refusal, after one line that gives the reason. */
    using Answer = std::function<void(bool allowed)>;

    /* One question in flight; destroying it withdraws the question (polkit is told to drop it,
     * with its authentication dialog if one is open), and its answer is never told. */
    class Check {
      public:
        explicit Check(GCancellable *cancellable) : cancellable_(cancellable) {}
        ~Check();
        Check(Check &&) = default;
        Check &operator=(Check &&) = default;

      private:
        ObjectOwner<GCancellable> cancellable_;
    };

    /* action_id (kept, not copied): the action every check asks about. The client is made
     * here; a failure is printed, and every check is then refused with that line again. */
    explicit PolkitClient(const char *action_id);
    PolkitClient(const PolkitClient &) = delete;
    PolkitClient &operator=(const PolkitClient &) = delete;

    /* Asks whether the caller with the unique name bus_name on the system bus may do the
     * action; interactive lets polkit ask the user to authenticate. The answer comes later,
     * from the main loop, never from inside this call. */
    Check check(const char *bus_name, bool interactive, Answer answer);

  private:
    static void on_checked(GObject *source, GAsyncResult *result, gpointer ticket);
    static gboolean on_no_authority(gpointer ticket);

    const char *action_id_;
    ObjectOwner<PolkitAuthority> authority_;
    std::string no_authority_reason_;
};

} // namespace kesa

#endif
