//===- codecs/encoder_support/CatalogueReaders.cpp - Catalogue options read with fallbacks ===//
#include "codecs/encoder_support/CatalogueReaders.h"

#include "codecs/common/OptionHelpers.h"
#include "codecs/encoder_support/CatalogueOptions.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"

namespace common {

// Turns catalogue options into plain values, putting a fallback where a value is missing. The enum
// readers hand a key, its enumerant table and a fallback id to readEnumOption, while others
// forward to a codecs/common reader. Only getStringOptionUTF8 tells its caller that the option was
// missing. updateBaseNameOption is the one function that writes, and it writes to the builder, not
// to the map it reads.
bool getStringOptionUTF8(const vrd::AttributeMap& options, const std::wstring& key, std::string& out) {
  return getStringOptionUtf8(options, key, out);
}

bool getBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key.c_str(), &status);
  // The status decides, not the value: a stored false comes back as false even when fallback is
  // true.
  return status == vrd::STATUS_OK ? value : fallback;
}

int getFileTypeOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::fileType::key(), options::fileType::enumerants(), 1);
}

int getFileGranularityOption(const vrd::AttributeMap& options) {
  return readFileGranularity(options);
}

int getVertexNormalsOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::vertexNormals::key(), options::vertexNormals::enumerants(), 2);
}

int getNormalsIndexingOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::normalsIndexing::key(), options::normalsIndexing::enumerants(), 0);
}

int getLocalOffsetOption(const vrd::AttributeMap& options) {
  return readLocalOffset(options);
}

int getExistingFilesOption(const vrd::AttributeMap& options) {
  return readExistingFiles(options);
}

int getFacesWithHolesOption(const vrd::AttributeMap& options) {
  return readEnumOption(options, options::facesWithHoles::key(), options::facesWithHoles::enumerants(), 1);
}

int readFacesWithHolesWithoutPass(const vrd::AttributeMap& options) {
  // The text PASS is no enumerant of this shorter table, so it reads as 1 here, while
  // getFacesWithHolesOption accepts it. The fallback has to be an id this table holds, which rules
  // out 0.
  return readEnumOption(options, options::facesWithHoles::key(), options::facesWithHoles::enumerantsWithoutPass(), 1);
}

void updateBaseNameOption(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                          const std::wstring& extension, const vrdx::NamePreparator& preparator) {
  std::wstring baseName;
  // A text found under "base_name" is still written back under "baseName". When legalizing fails,
  // the builder keeps whatever it held.
  getBaseNameOption(options, baseName);
  // A builder refuses only null texts, and these never are.
  if (legalizeBaseName(baseName, extension, preparator))
    static_cast<void>(builder.setString(options::baseName::key().c_str(), baseName.c_str()));
}

} // namespace common
