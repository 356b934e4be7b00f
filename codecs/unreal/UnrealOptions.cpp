//===- codecs/unreal/UnrealOptions.cpp - The Unreal encoder's option keys -===//
#include "codecs/unreal/UnrealOptions.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace unreal {

namespace {

// Supplies the choice lists of the three enumerated options and writes the default of every option
// into a builder. The defaults of those three are looked up by id in the same lists, so the stored
// text cannot drift from the list. check() turns any status but OK into a StatusException, so the
// first refused default ends the writing, with the earlier ones already in the builder.
void check(vrd::Status status) {
  if (status != vrd::STATUS_OK)
    throw vrdx::StatusException(status);
}

} // namespace

// Ids must stay at zero or above: the options validator takes a negative id as an unknown text and
// uses its fallback. The validator also tests these ids to decide which other options are ruled
// out.
const vrdx::StringEnum& meshMergingEnum() {
  static const vrdx::StringEnum::PodItem ITEMS[] = {
      {PER_INITIAL_SHAPE, L"perInitialShape", L"Per Initial Shape"},
      {PER_INITIAL_SHAPE_BY_MATERIAL, L"perInitialShapeByMaterial", L"Per Initial Shape By Material"},
      {GLOBALLY, L"globally", L"Globally"},
      {GLOBALLY_BY_MATERIAL, L"globallyByMaterial", L"Globally By Material"},
  };
  static const vrdx::StringEnum choices(ITEMS);
  return choices;
}

// INSTANCING_HISM is the default, while the validator writes USE_INSTANCING when Twinmotion
// compatibility is on.
const vrdx::StringEnum& instancingEnum() {
  static const vrdx::StringEnum::PodItem ITEMS[] = {
      {INSTANCING_DISABLED, L"disabled", L"Disabled"},
      {USE_INSTANCING, L"useInstancing", L"Use Instanced Meshes"},
      {INSTANCING_HISM, L"instancingHISM", L"Use Instanced Static Mesh Actors"},
  };
  static const vrdx::StringEnum choices(ITEMS);
  return choices;
}

// METADATA_ALL is the default; METADATA_NONE is also what the validator writes when other options
// rule metadata out.
const vrdx::StringEnum& metadataEnum() {
  static const vrdx::StringEnum::PodItem ITEMS[] = {
      {METADATA_NONE, L"none", L"None"},
      {METADATA_ATTRIBUTES, L"attributes", L"Attributes"},
      {METADATA_REPORTS, L"reports", L"Reports"},
      {METADATA_ALL, L"all", L"All"},
  };
  static const vrdx::StringEnum choices(ITEMS);
  return choices;
}

// These values agree with the validator's rules: merging per initial shape, with Twinmotion and
// base materials off, rules out none of the other options.
void writeUnrealEncoderDefaults(vrd::AttributeMapBuilder& b) {
  using namespace options;
  static const double ORIGIN[3] = {0.0, 0.0, 0.0};
  // A builder wants a pointer even for no items.
  static const wchar_t* const NO_TEXTS[1] = {L""};
  check(b.setString(BASE_NAME, DEFAULT_BASE_NAME));
  check(b.setString(OUTPUT_PATH, L""));
  check(b.setString(APPLICATION_VENDOR, L""));
  check(b.setString(APPLICATION_VERSION, L""));
  check(b.setString(APPLICATION_NAME, L""));
  // The three choice options are stored as text, not as the enum's number, and are read back
  // through the same lists.
  check(b.setString(MESH_MERGING, meshMergingEnum().getCValueById(PER_INITIAL_SHAPE)));
  check(b.setString(INSTANCING, instancingEnum().getCValueById(INSTANCING_HISM)));
  check(b.setString(METADATA, metadataEnum().getCValueById(METADATA_ALL)));
  check(b.setBool(TWINMOTION_COMPATIBLE, false));
  check(b.setBool(USE_UNREAL_BASE_MATERIALS, false));
  check(b.setBool(USE_TEXTURE_ATLAS, false));
  check(b.setBool(EXPORT_LOD, false));
  check(b.setBool(EXPORT_SCENARIOS, false));
  check(b.setBool(ERROR_FALLBACK, true));
  check(b.setBool(WRITE_LOG, false));
  check(b.setFloatArray(GLOBAL_OFFSET, ORIGIN, 3));
  // The count of 0 makes both lists empty, although the array behind the pointer has one element.
  check(b.setStringArray(SCENARIO_NAMES, NO_TEXTS, 0));
  check(b.setStringArray(SCENARIO_IDS, NO_TEXTS, 0));
}

} // namespace unreal
