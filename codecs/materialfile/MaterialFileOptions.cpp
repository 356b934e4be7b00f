//===- codecs/materialfile/MaterialFileOptions.cpp - The material-file encoder's options ===//
#include "codecs/materialfile/MaterialFileOptions.h"

#include "codecs/common/OptionReaders.h"
#include "codecs/common/Options.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"

namespace materialfile {

namespace {

// Supplies the defaults, the annotations and the reader for the encoder's options, using the
// shared option keys throughout. The default map and the reader's fallback take the base name from
// the same function, so the two cannot drift apart.
const std::wstring kGeneralSettings = L"General Settings";

} // namespace

// Built on the first call, so it is ready even for callers running during static initialization,
// and the reference stays valid afterwards.
const std::wstring& defaultBaseName() {
  static const std::wstring name = L"srlmat_default_name";
  return name;
}

void setMaterialFileEncoderDefaultOptions(vrd::AttributeMapBuilder& options) {
  (void)options.setString(common::options::baseName::key().c_str(), defaultBaseName().c_str());
  (void)options.setBool(common::options::errorFallback::key().c_str(), true);
}

void annotateMaterialFileEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator) {
  const std::wstring& baseName = common::options::baseName::key();
  annotator.setLabel(baseName, common::options::baseName::label());
  annotator.setDescription(baseName, common::options::baseName::description());
  annotator.setOrder(baseName, 0.0);
  annotator.setGroup(baseName, kGeneralSettings, 0.0);
  annotator.flagAsHidden(common::options::errorFallback::key());
}

std::wstring readBaseName(const vrd::AttributeMap* options) {
  // Seeded with the default first, so null options or a missing key need no branch of their own.
  std::wstring baseName = defaultBaseName();
  if (options != nullptr && options->hasKey(common::options::baseName::key().c_str()))
    common::getBaseNameOption(*options, baseName);
  return baseName;
}

} // namespace materialfile
