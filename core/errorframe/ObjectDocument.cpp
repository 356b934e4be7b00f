//===- core/errorframe/ObjectDocument.cpp - XML documents of host objects -===//
#include "vrd/Object.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vrdx {
namespace VRDUtils {

// Renders a host object as XML text and, for whole documents, puts the XML declaration in front.
// Object::toXMLDocument calls objectToXML, which calls back the object's own toXML to fill a
// temporary buffer, and the finished text then goes to the caller's buffer.
std::string objectToXML(const vrd::Object* object) {
  if (object == nullptr)
    throw std::invalid_argument("object pointer is not valid");
  constexpr size_t kFirstTry = 1048576;
  std::vector<char> buffer(kFirstTry, ' ');
  size_t size = buffer.size();
  object->toXML(buffer.data(), &size, nullptr);
  // The size reported by the first call decides: 5000 shrinks the buffer to 5000, while 2000000
  // grows it and needs a second call. Exactly 1048576 already fits.
  if (size < kFirstTry) {
    buffer.resize(size);
  } else if (size > kFirstTry) {
    buffer.resize(size, '\0');
    object->toXML(buffer.data(), &size, nullptr);
  }
  // The text up to its first NUL; a size of 0 leaves nothing to read.
  size_t length = 0;
  while (length < buffer.size() && buffer[length] != '\0')
    ++length;
  return std::string(buffer.data(), length);
}

} // namespace VRDUtils
} // namespace vrdx

namespace vrd {

char* Object::toXMLDocument(char* result, size_t* resultSize, Status* stat) const {
  try {
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os << "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
    os << vrdx::VRDUtils::objectToXML(this);
    return copyToStringBuffer(os.str(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("vrd::Object::toXMLDocument", stat);
    return result;
  }
}

} // namespace vrd
