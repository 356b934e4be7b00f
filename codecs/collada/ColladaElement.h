//===- codecs/collada/ColladaElement.h - Scoped stream-writer elements ----===//
#ifndef VRD_CODECS_COLLADA_COLLADAELEMENT_H
#define VRD_CODECS_COLLADA_COLLADAELEMENT_H

#include <COLLADASWStreamWriter.h>

#include <string>

namespace collada {

/// Data texts in attribute values and text elements: the stream writer
/// writes them as they are.
inline std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
  }
  return out;
}

/// Opens on construction, closes on scope exit (also when unwinding, so the
/// document stays well formed up to the error). The stream writer keeps a
/// pointer to the name while the element is open: \p name must outlive it.
class Element {
public:
  Element(COLLADASW::StreamWriter& writer, const std::string& name) : mWriter(writer) { mWriter.openElement(name); }
  ~Element() { mWriter.closeElement(); }
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  Element& attribute(const std::string& name, const std::string& value) {
    mWriter.appendAttribute(name, value);
    return *this;
  }
  template <typename T> Element& number(const std::string& name, T value) {
    mWriter.appendAttribute(name, value);
    return *this;
  }

private:
  COLLADASW::StreamWriter& mWriter;
};

} // namespace collada

#endif // VRD_CODECS_COLLADA_COLLADAELEMENT_H
