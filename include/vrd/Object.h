//===- vrd/Object.h - Base of every object handed to the host -------------===//
#ifndef VRD_OBJECT_H
#define VRD_OBJECT_H

#include "vrd/Export.h"
#include "vrd/Status.h"

#include <cstddef>
#include <string>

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

  /// Writes the whole XML document of the object into \p result under the
  /// same string-buffer rule: the declaration line
  /// "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>" and a line break, then
  /// the toXML text. \p stat, if not null, receives 26 when the text was cut,
  /// else 0. Never throws: a failure is logged and gives its status through
  /// \p stat, leaving the buffer and the size untouched. Answers \p result.
  char* toXMLDocument(char* result, size_t* resultSize, Status* stat = nullptr) const;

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

namespace vrdx {
namespace VRDUtils {

/// The toXML text of \p object, whatever its length (a second toXML call
/// when it exceeds 1 MiB). Throws std::invalid_argument "object pointer is
/// not valid" for a null object; lets exceptions of toXML pass.
VRD_API std::string objectToXML(const vrd::Object* object);

} // namespace VRDUtils
} // namespace vrdx

#endif // VRD_OBJECT_H
