//===- codecs/fbx/fbxio/IOSettings.cpp - Import and export switches --------===//
#include "codecs/fbx/fbxio/IOSettings.h"

namespace fbxio {

bool IOSettings::getBool(std::string_view path) const {
  auto it = mValues.find(path);
  if (it != mValues.end())
    return it->second;
  return path != EXPORT_EMBEDDED && path != EXPORT_ASCII;
}

} // namespace fbxio
