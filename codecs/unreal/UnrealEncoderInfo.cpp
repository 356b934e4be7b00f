//===- codecs/unreal/UnrealEncoderInfo.cpp - The Unreal encoder's description ===//
#include "codecs/unreal/UnrealEncoderInfo.h"

#include "codecs/unreal/UnrealEncoderAnnotations.h"
#include "codecs/unreal/UnrealIcon.h"
#include "codecs/unreal/UnrealOptions.h"
#include "codecs/unreal/UnrealOptionsValidator.h"
#include "codecs/unreal/ds/DatasmithUtils.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/ContentType.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/VRDUtils.h"

#include <boost/format.hpp>

#include <locale>
#include <memory>

namespace unreal {

namespace {

// One validator for every description: it holds no state.
const std::shared_ptr<UnrealOptionsValidator>& sharedValidator() {
  // Built on the first call and kept for the rest of the process; the language runs this
  // initialization once even when threads race for it.
  static const auto validator = std::make_shared<UnrealOptionsValidator>();
  return validator;
}

} // namespace

const std::wstring& encoderId() {
  static const std::wstring id(L"com.ostrell.vrd.unreal.encoder");
  return id;
}

// The version text is asked for again on each call. Passing the classic locale keeps the
// formatting independent of whatever global locale the host program has set.
std::wstring encoderDescription() {
  return (boost::wformat(L"Encodes geometry into the Datasmith (%1%) format.", std::locale::classic()) %
          ds::FDatasmithUtils::GetEnterpriseVersionAsString(false).wide())
      .str();
}

// Each step fills the one builder, and only the last line turns it into a description. A step that
// throws, such as a default refused in writeUnrealEncoderDefaults(), leaves before create(), so
// the caller gets the exception and no half-filled description.
const vrd::EncoderInfo* buildUnrealEncoderInfo() {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(encoderId());
  builder.setName(L"Unreal Engine");
  builder.setDescription(encoderDescription());
  builder.setType(vrd::CT_GEOMETRY);
  builder.setExtensions(vrdx::FileExtensions(options::FILE_EXTENSION));
  builder.setIcon(pluginIcon());

  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
  writeUnrealEncoderDefaults(*defaults);
  // The validator first, so that it decides the default options' states.
  builder.setValidator(sharedValidator());
  builder.setDefaultOptions(defaults->createAttributeMapAndReset());

  // The annotator works on the builder itself, so the annotations have to be written before
  // create() is called.
  vrdx::EncodeOptionsAnnotator annotator(builder);
  annotateUnrealEncoderOptions(annotator);
  return builder.create();
}

} // namespace unreal
