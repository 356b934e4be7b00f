//===- codecs/obj/MaterialName.h - Material names of OBJ and MTL files ----===//
//
// OBJ and MTL files say nothing about their text encoding, and files from
// elsewhere name materials in Latin-1 as often as in UTF-8. A material name
// is therefore taken byte for byte: each byte becomes the wide character of
// the same value. Names that differ in any byte stay different, and "newmtl"
// and "usemtl" meet because both sides are read this one way.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_MATERIALNAME_H
#define VRD_CODECS_OBJ_MATERIALNAME_H

#include <string>
#include <string_view>

namespace obj {

/// \p bytes as wide text, one character per byte (0xE9 gives U+00E9, the
/// UTF-8 pair 0xC3 0xA9 gives U+00C3 U+00A9).
inline std::wstring materialNameFromBytes(std::string_view bytes) {
  std::wstring name;
  name.reserve(bytes.size());
  for (char byte : bytes)
    name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
  return name;
}

} // namespace obj

#endif // VRD_CODECS_OBJ_MATERIALNAME_H
