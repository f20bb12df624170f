/* Told when a property call starts and ends, so that the daemon does not end itself while
 * clients use it. */
#ifndef KESA_CALL_ACTIVITY_H
#define KESA_CALL_ACTIVITY_H

namespace kesa {

class CallActivity {
  public:
    virtual void call_started() = 0;
    virtual void call_finished() = 0;

  protected:
    ~CallActivity() = default;
};

} // namespace kesa

#endif
