//===- support/ObjectXML.h - The whole toXML text of a host object -------===//
#ifndef VRD_TESTS_SUPPORT_OBJECTXML_H
#define VRD_TESTS_SUPPORT_OBJECTXML_H

#include "vrd/Object.h"

#include <string>

namespace vrdtest {

/// The object's toXML text, asked once for its size and once for the text.
inline std::string xmlOf(const vrd::Object& object) {
  size_t size = 0;
  object.toXML(nullptr, &size);
  std::string text(size, '\0');
  object.toXML(text.data(), &size);
  text.resize(size == 0 ? 0 : size - 1);
  return text;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_OBJECTXML_H
