/* Sets that are held back, outside the bus binding, until something outside the daemon has
 * answered for them (polkit, about their caller). The daemon waits for them before it ends on
 * an idle exit, so that no caller is left without a reply. */
#ifndef KESA_HELD_SETS_H
#define KESA_HELD_SETS_H

namespace kesa {

class HeldSets {
  public:
    virtual ~HeldSets() = default;

    /* True while a Set still waits for its answer. */
    virtual bool waiting() const = 0;

  protected:
    HeldSets() = default;
    HeldSets(const HeldSets &) = delete;
    HeldSets &operator=(const HeldSets &) = delete;
};

} // namespace kesa

#endif
