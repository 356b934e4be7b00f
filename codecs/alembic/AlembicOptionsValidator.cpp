//===- codecs/alembic/AlembicOptionsValidator.cpp - Repaired encoder options ===//
#include "codecs/alembic/AlembicOptionsValidator.h"

#include "codecs/common/Options.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Status.h"
#include "vrdx/OptionStates.h"
#include "vrdx/VRDUtils.h"

#include <algorithm>

namespace alembic {

namespace {

namespace opts = common::options;

// A read whose status is not 0 (absent, or another type) takes the fallback.
int32_t readInt(const vrd::AttributeMap& options, const wchar_t* key, int32_t fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const int32_t value = options.getInt(key, &status);
  return status == vrd::STATUS_OK ? value : fallback;
}

// An absent option, or one of another type, counts as false, so a feature is taken as on only when
// the map really holds true.
bool readTrue(const vrd::AttributeMap& options, const wchar_t* key) {
  vrd::Status status = vrd::STATUS_OK;
  const bool value = options.getBool(key, &status);
  return status == vrd::STATUS_OK && value;
}

// Writes \p write's one value into \p builder, replacing a value of another
// type under the same key (the host may have given "cellSize" as a float).
template <typename Write> void replaceValue(vrd::AttributeMapBuilder& builder, Write write) {
  if (write(builder) == vrd::STATUS_OK)
    return;
  // The direct write was refused, so the value is written into a fresh builder, where no older
  // entry can conflict, and then merged over the old one.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> single(vrd::AttributeMapBuilder::create());
  static_cast<void>(write(*single));
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> value(single->createAttributeMapAndReset());
  builder.mergeFromAttributeMap(value.get(), true);
}

// The key and value are captured by reference, which is sound because replaceValue runs the
// lambda, once or twice, before it returns.
void writeInt(vrd::AttributeMapBuilder& builder, const wchar_t* key, int32_t value) {
  replaceValue(builder, [&](vrd::AttributeMapBuilder& b) { return b.setInt(key, value); });
}

// The value written back is always an enumerant's: an unknown or absent
// one becomes the fallback's.
void normalizeEnumerant(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder, const wchar_t* key,
                        const vrdx::StringEnum& enumerants, int fallback) {
  vrd::Status status = vrd::STATUS_OK;
  const wchar_t* value = options.getString(key, &status);
  int id = fallback;
  if (status == vrd::STATUS_OK && value != nullptr) {
    const int found = enumerants.getIdByValue(value);
    // A negative id marks a text that is not in the list; the fallback set above then stays in
    // force.
    if (found >= 0)
      id = found;
  }
  replaceValue(builder, [&](vrd::AttributeMapBuilder& b) { return b.setString(key, enumerants.getCValueById(id)); });
}

// The states object is optional: without one the values are still repaired and only the enabling
// is skipped.
void setState(const std::shared_ptr<vrdx::OptionStates>& states, const wchar_t* key, bool enabled) {
  if (states != nullptr)
    states->setState(key, enabled ? vrdx::OptionStates::ENABLED : vrdx::OptionStates::DISABLED);
}

} // namespace

void AlembicOptionsValidator::validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& optionsPtr,
                                       vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& builderPtr,
                                       std::shared_ptr<vrdx::OptionStates>& states) {
  // Without both a source map and a target builder there is nothing to repair, and the states are
  // left untouched too.
  if (!optionsPtr || !builderPtr)
    return;
  const vrd::AttributeMap& options = *optionsPtr;
  vrd::AttributeMapBuilder& builder = *builderPtr;

  // The result is written back even if nothing was wrong, so the key is present afterwards: 50000
  // becomes 32768, -5 becomes 0 and an absent value becomes 1000.
  writeInt(builder, L"cellSize", std::clamp(readInt(options, L"cellSize", 1000), 0, 32768));
  normalizeEnumerant(options, builder, L"localOffset", opts::localOffset::enumerants(), 0);
  normalizeEnumerant(options, builder, L"facesWithHoles", opts::facesWithHoles::enumerantsWithoutPass(), 1);
  normalizeEnumerant(options, builder, L"existingFiles", opts::existingFiles::enumerants(), 0);
  // Disabled while meshes are triangulated. Only the state changes; the value has already been
  // normalized above.
  setState(states, L"facesWithHoles", !readTrue(options, L"triangulateMeshes"));
  // Clamped whether or not atlases are requested: 20 becomes 16, 2 becomes 4.
  writeInt(builder, L"maxAtlasDim", std::clamp(readInt(options, L"maxAtlasDim", 11), 4, 16));
  // One switch drives both atlas options, so they are enabled and disabled together.
  const bool atlases = readTrue(options, L"createTextureAtlases");
  setState(states, L"maxAtlasDim", atlases);
  setState(states, L"atlasAddWrapBorder", atlases);
}

} // namespace alembic
