//===- vrd/Object.h - Base of every object handed to the host -------------===//
#ifndef VRD_OBJECT_H
#define VRD_OBJECT_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// Base of every object that the host API hands to the host. The host
/// releases it with destroy(), never with its own delete, and can ask it for an
/// XML description of itself.
class VRD_API Object {
public:
  /// Writes the object's XML description into \p result under the
  /// string-buffer rule: \p resultSize holds the capacity in bytes on entry and
  /// the size needed for the whole text (with its NUL) on return; \p stat, if
  /// not null, receives the status. Answers \p result.
  virtual char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const = 0;

  /// Deletes the object through its virtual destructor. Does nothing when
  /// called through a null pointer. Never throws.
  void destroy() const;

protected:
  Object() = default;
  Object(const Object&) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();
};

} // namespace vrd

#endif // VRD_OBJECT_H
