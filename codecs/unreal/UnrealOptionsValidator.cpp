//===- codecs/unreal/UnrealOptionsValidator.cpp - Repaired option sets ----===//
#include "codecs/unreal/UnrealOptionsValidator.h"

#include "codecs/unreal/UnrealNamePreparator.h"
#include "codecs/unreal/UnrealOptions.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/OptionStates.h"

#include <exception>
#include <string>

namespace unreal {

namespace {

// Repairs an option set by reading the given options and writing corrections to a separate
// builder. Since decisions rest on the given values, a correction made earlier in a call does not
// influence a later one. The read helpers replace missing or wrongly typed values by a fallback,
// and the name helper borrows the file-name rule of UnrealNamePreparator. Where states are
// supplied, both outcomes are written, so an option is marked enabled again once nothing rules it
// out.
constexpr uint32_t FILE_NAME_KIND = 5;

// The type is tested first, so getBool() is asked only for a key that holds a bool.
bool readBool(const vrd::AttributeMap& options, const wchar_t* key, bool fallback) {
  return options.getType(key) == vrd::Attributable::PT_BOOL ? options.getBool(key) : fallback;
}

int readChoice(const vrd::AttributeMap& options, const wchar_t* key, const vrdx::StringEnum& choices, int fallback) {
  if (options.getType(key) != vrd::Attributable::PT_STRING)
    return fallback;
  const int id = choices.getIdByValue(options.getString(key));
  // A negative id means the text is not among the choices, which counts the same as a missing
  // option.
  return id < 0 ? fallback : id;
}

// The states are optional: without them the values are still repaired, only the marking is
// skipped.
void setState(const std::shared_ptr<vrdx::OptionStates>& states, const wchar_t* key, bool disabled) {
  if (states != nullptr)
    states->setState(key, disabled ? vrdx::OptionStates::DISABLED : vrdx::OptionStates::ENABLED);
}

// The name plus the extension through the file-name rule, the extension cut
// off again; false leaves the caller's name as it was.
bool legalizedBaseName(std::wstring& name) {
  // The added extension protects dots in the name. For "v1.2" alone the rule would take ".2" as
  // the extension and leave it unsanitized; with "v1.2.udatasmith" the whole "v1.2" is the stem.
  std::wstring file = name + options::FILE_EXTENSION;
  try {
    const UnrealNamePreparator preparator;
    preparator.legalize(file, FILE_NAME_KIND);
  } catch (const std::exception&) {
    return false;
  }
  const std::wstring extension = options::FILE_EXTENSION;
  // The size test must come first: the subtraction is unsigned and would wrap around for a text
  // shorter than the extension.
  if (file.size() >= extension.size() && file.compare(file.size() - extension.size(), extension.size(), extension) == 0)
    file.resize(file.size() - extension.size());
  name = std::move(file);
  return true;
}

} // namespace

// A builder refuses only null keys and texts, which these never are.
void UnrealOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                      vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                      std::shared_ptr<vrdx::OptionStates>& states) {
  using namespace options;
  if (!optionsPtr || !builderPtr)
    return;
  const vrd::AttributeMap& o = *optionsPtr;
  vrd::AttributeMapBuilder& b = *builderPtr;

  // A text is legalized and an absent key gets the default; a key holding another type is left
  // alone.
  if (o.getType(BASE_NAME) == vrd::Attributable::PT_STRING) {
    std::wstring name = o.getString(BASE_NAME);
    if (legalizedBaseName(name))
      static_cast<void>(b.setString(BASE_NAME, name.c_str()));
  } else if (!o.hasKey(BASE_NAME)) {
    static_cast<void>(b.setString(BASE_NAME, DEFAULT_BASE_NAME));
  }

  // The fallbacks match the values that writeUnrealEncoderDefaults() writes, so an absent option
  // acts like its default.
  const bool twinmotion = readBool(o, TWINMOTION_COMPATIBLE, false);
  const bool baseMaterials = readBool(o, USE_UNREAL_BASE_MATERIALS, false);
  const int merging = readChoice(o, MESH_MERGING, meshMergingEnum(), PER_INITIAL_SHAPE);

  // Twinmotion is tested here itself because baseMaterials holds the value as given, not the true
  // that is forced further down.
  const bool noAtlas = twinmotion || baseMaterials;
  setState(states, USE_TEXTURE_ATLAS, noAtlas);
  if (noAtlas)
    static_cast<void>(b.setBool(USE_TEXTURE_ATLAS, false));

  const bool noMetadata = twinmotion || merging == GLOBALLY || merging == GLOBALLY_BY_MATERIAL;
  setState(states, METADATA, noMetadata);
  if (noMetadata)
    static_cast<void>(b.setString(METADATA, metadataEnum().getCValueById(METADATA_NONE)));

  // This is stricter than the metadata rule: merging per initial shape by material keeps metadata
  // but still turns off levels of detail and scenarios.
  const bool perShapeOnly = twinmotion || merging != PER_INITIAL_SHAPE;
  setState(states, EXPORT_LOD, perShapeOnly);
  if (perShapeOnly)
    static_cast<void>(b.setBool(EXPORT_LOD, false));
  setState(states, EXPORT_SCENARIOS, perShapeOnly);
  if (perShapeOnly)
    static_cast<void>(b.setBool(EXPORT_SCENARIOS, false));

  setState(states, INSTANCING, twinmotion);
  setState(states, USE_UNREAL_BASE_MATERIALS, twinmotion);
  // Disabled here does not mean off: both options are locked to the value that Twinmotion
  // compatibility needs, so a given "instancingHISM" becomes "useInstancing".
  if (twinmotion) {
    static_cast<void>(b.setString(INSTANCING, instancingEnum().getCValueById(USE_INSTANCING)));
    static_cast<void>(b.setBool(USE_UNREAL_BASE_MATERIALS, true));
  }
}

} // namespace unreal
