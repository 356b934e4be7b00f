//===- codecs/common/OptionReaders.cpp - Shared options read with fallbacks ===//
#include "codecs/common/OptionReaders.h"

#include "codecs/common/Options.h"

#include "vrd/AttributeMap.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

namespace common {

namespace {

const wchar_t* readString(const vrd::AttributeMap& options, const std::wstring& key) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key.c_str(), &status);
  return status == vrd::STATUS_OK ? value : nullptr;
}

bool holds(const vrd::AttributeMap& options, const std::wstring& key, vrd::Attributable::PrimitiveType type) {
  vrd::Status status = vrd::STATUS_OK;
  return options.getType(key.c_str(), &status) == type && status == vrd::STATUS_OK;
}

} // namespace

bool readBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  return holds(options, key, vrd::Attributable::PT_BOOL) ? options.getBool(key.c_str()) : fallback;
}

int32_t readIntOption(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback) {
  return holds(options, key, vrd::Attributable::PT_INT) ? options.getInt(key.c_str()) : fallback;
}

double readFloatOption(const vrd::AttributeMap& options, const std::wstring& key, double fallback) {
  return holds(options, key, vrd::Attributable::PT_FLOAT) ? options.getFloat(key.c_str()) : fallback;
}

std::wstring readStringOption(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback) {
  if (!holds(options, key, vrd::Attributable::PT_STRING))
    return fallback;
  const wchar_t* value = options.getString(key.c_str());
  return value != nullptr ? std::wstring(value) : fallback;
}

void getBaseNameOption(const vrd::AttributeMap& options, std::wstring& baseName) {
  const wchar_t* value = readString(options, options::baseName::key());
  baseName = value != nullptr ? std::wstring(value) : options::baseName::defaultValue();
}

int readEnumOption(const vrd::AttributeMap& options, const std::wstring& key, const vrdx::StringEnum& enumerants,
                   int fallback) {
  const wchar_t* value = readString(options, key);
  if (value == nullptr)
    return fallback;
  const int id = enumerants.getIdByValue(value);
  return id < 0 ? fallback : id;
}

int readFileGranularity(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::fileGranularity::key(), options::fileGranularity::enumerants(), 0);
}

int getMeshGranularityOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::meshGranularity::key(), options::meshGranularity::enumerants(), 2);
}

int getVertexIndexingOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::vertexIndexing::key(), options::vertexIndexing::enumerants(), 0);
}

int getTextureCoordinatesOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::textureCoordinates::key(), options::textureCoordinates::enumerants(), 2);
}

int readLocalOffset(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::localOffset::key(), options::localOffset::enumerants(), 0);
}

int readFacesWithHoles(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::facesWithHoles::key(), options::facesWithHoles::enumerants(), 0);
}

int readVertexNormals(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::vertexNormals::key(), options::vertexNormals::enumerants(), 0);
}

int readExistingFiles(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::existingFiles::key(), options::existingFiles::enumerants(), 0);
}

vrd::SimpleOutputCallbacks& toSimpleOutputCallbacks(vrd::Callbacks* callbacks) {
  auto* simple = dynamic_cast<vrd::SimpleOutputCallbacks*>(callbacks);
  if (simple == nullptr)
    throw vrdx::StatusException(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT);
  return *simple;
}

} // namespace common
