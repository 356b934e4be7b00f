//===- codecs/encoder_support/CatalogueOptions.cpp - Options only this layer has ===//
#include "codecs/encoder_support/CatalogueOptions.h"

namespace common {
namespace options {

namespace tempPath {
// Supplies option keys and choice tables as function-local statics, each built on its first call
// and handed out by reference, so callers may keep the reference and never own the object.
const std::wstring& key() {
  static const std::wstring value(L"tempPath");
  return value;
}
const std::wstring& defaultValue() {
  static const std::wstring value;
  return value;
}
} // namespace tempPath

namespace normalsIndexing {
const std::wstring& key() {
  static const std::wstring value(L"normalsIndexing");
  return value;
}
const vrdx::StringEnum& enumerants() {
  // The readers' fallbacks are these ids as bare numbers: getNormalsIndexingOption passes 0, so a
  // missing option reads as INDEXED. Renumbering a row means changing that reader too.
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"INDEXED", L"Allow shared normals"},
      {1, L"SEPARATED", L"Force separated normals"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace normalsIndexing

namespace fileType {
const std::wstring& key() {
  static const std::wstring value(L"fileType");
  return value;
}
const vrdx::StringEnum& enumerants() {
  // getFileTypeOption passes 1 as its fallback, so BINARY must keep id 1.
  static const vrdx::StringEnum::PodItem items[] = {
      {0, L"TEXT", L"Text"},
      {1, L"BINARY", L"Binary"},
  };
  static const vrdx::StringEnum value(items);
  return value;
}
} // namespace fileType

namespace embedTextures {
const std::wstring& key() {
  static const std::wstring value(L"embedTextures");
  return value;
}
} // namespace embedTextures

} // namespace options
} // namespace common
