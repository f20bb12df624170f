/* Where a Set that does not go through the bus binding is carried out: the property code, which
 * decides it as it does every Set. The argument screen hands it Sets of values that the binding
 * would mishandle, the authorization check those it let through. */
#ifndef KESA_PROPERTY_SETTER_H
#define KESA_PROPERTY_SETTER_H

#include <glib-object.h>

namespace kesa {

class PropertySetter {
  public:
    /* A value of a type the property does not take reads as 0 for "frequency" and as no text
     * for the others; nullptr stands for a value of a type no property takes. On failure,
     * error holds the refusal. */
    virtual gboolean set(const char *property_name, const GValue *value, GError **error) = 0;

  protected:
    ~PropertySetter() = default;
};

} // namespace kesa

#endif
