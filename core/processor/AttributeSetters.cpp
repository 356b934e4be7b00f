//===- core/processor/AttributeSetters.cpp - Setting the current shape's attributes ===//
//
// `set` writes one attribute of the current shape. Names of built-in shape
// properties go to the shape record (scope, pivot, trim flags, seed) or to
// its material, through the worker's material edit memo; a few names are
// read-only; every other name gets a new stored value for this shape alone.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/DerivationContext.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/processor/MaterialEditCache.h"
#include "core/shapes/Shape.h"

#include "util/StringConversion.h"
#include "util/ToIntChecked.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

const std::wstring MATERIAL_OPACITY = L"material.opacity";

bool isMaterialName(const std::wstring& name) {
  return name.compare(0, 9, L"material.") == 0;
}

template <std::size_t N> bool isOneOf(const std::wstring& name, const std::array<const wchar_t*, N>& names) {
  return std::any_of(names.begin(), names.end(), [&](const wchar_t* candidate) { return name == candidate; });
}

const std::array<const wchar_t*, 12> READ_ONLY_FLOAT_NAMES = {L"comp.index",
                                                              L"comp.total",
                                                              L"initialShape.origin.px",
                                                              L"initialShape.origin.py",
                                                              L"initialShape.origin.pz",
                                                              L"initialShape.origin.ox",
                                                              L"initialShape.origin.oy",
                                                              L"initialShape.origin.oz",
                                                              L"scope.elevation",
                                                              L"split.index",
                                                              L"split.total",
                                                              L"uid"};
const std::array<const wchar_t*, 4> READ_ONLY_STRING_NAMES = {L"comp.sel", L"initialShape.name",
                                                              L"initialShape.startRule", L"initialShape.symbol"};

/// The field of \p shape that a scope or pivot name ("scope.sx") denotes, or
/// null.
double* scopeField(Shape& shape, const std::wstring& name) {
  if (name.size() != 8 || name[5] != L'.')
    return nullptr;
  util::Vector3<double>* vector = nullptr;
  const std::wstring head = name.substr(0, 7);
  if (head == L"scope.t")
    vector = &shape.mScopePosition;
  else if (head == L"scope.s")
    vector = &shape.mScopeSize;
  else if (head == L"scope.r")
    vector = &shape.mScopeRotation;
  else if (head == L"pivot.p")
    vector = &shape.mPivotPosition;
  else if (head == L"pivot.o")
    vector = &shape.mPivotOrientation;
  if (vector == nullptr)
    return nullptr;
  switch (name[7]) {
  case L'x': return &(*vector)[0];
  case L'y': return &(*vector)[1];
  case L'z': return &(*vector)[2];
  default: return nullptr;
  }
}

/// "%f" of the messages, independent of the locale.
std::wstring fixedText(double x) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

/// The seed a "seedian" value gives: the value truncated and saturated to a
/// signed 32-bit integer (NaN counts as 0), taken as unsigned, modulo the
/// generator's modulus.
uint32_t seedOf(double x, uint32_t modulus) {
  int32_t value = 0;
  if (!std::isnan(x)) {
    if (const auto checked = util::toIntChecked<int32_t>(x))
      value = *checked;
    else
      value = x > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
  const uint32_t seed = static_cast<uint32_t>(value);
  return modulus != 0 ? seed % modulus : seed;
}

} // namespace

template <typename Body> void Processor::bracketSetter(Body body) {
  SRTracker* const tracker = mSRTracker != nullptr && !mSRTracker->mApplying ? mSRTracker.get() : nullptr;
  if (tracker != nullptr)
    tracker->pushNode(SRTracker::KIND_SETTER);
  try {
    body();
  } catch (...) {
    if (tracker != nullptr)
      tracker->pushNode(SRTracker::KIND_OPERATION);
    throw;
  }
  if (tracker != nullptr)
    tracker->pushNode(SRTracker::KIND_OPERATION);
}

template <typename Write>
void Processor::writeAttribute(const GC::StringPtr& name, int32_t type, bool scalar, Write write) {
  Shape* shape = mShapeStack.top(false);
  AttributeStore& store = attributeStore();
  std::shared_ptr<AttributeStore::AttrIndexSet> copy;
  {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t id = store.getAttributeId(*name, type);
    const AttributeStore::AttrIndexSetPtr& current = shape->mAttrIndexSet;
    copy = current != nullptr ? std::make_shared<AttributeStore::AttrIndexSet>(*current)
                              : std::make_shared<AttributeStore::AttrIndexSet>();
    write(store, copy->list(type), id);
  }
  shape->setAttrIndexSet(std::move(copy));
  if (mAccessRecorder != nullptr && mAccessRecorder->completesWrites())
    mAccessRecorder->completeWrite(store.getAttributeIdOrThrow(*name));
  if (scalar && mSRTracker != nullptr && !mSRTracker->mApplying)
    mSRTracker->recordAttributeAccess(name, 1);
}

void Processor::noteNonAttribute() {
  if (mAccessRecorder != nullptr)
    mAccessRecorder->recordNonAttribute();
}

MaterialEditCache& Processor::materialEditCache() {
  return mRunCache->getOrCreateMaterialEditCache();
}

template <typename Value, typename Apply>
void Processor::editMaterial(materialedit::Table<Value>& table, const std::wstring& name, const Value& value,
                             Apply apply) {
  Shape* shape = mShapeStack.top(false);
  // The incoming material is kept: the edit changes the shape's.
  const util::Material incoming = shape->mMaterial;
  const materialedit::EditView<Value> edit{incoming, name, value};
  if (const util::Material* cached = table.find(edit)) {
    shape->mMaterial = *cached;
    return;
  }
  if (apply(shape->mMaterial))
    table.insert(edit, shape->mMaterial);
}

template <typename Value, typename Setters>
bool Processor::setMaterialScalar(materialedit::Table<Value>& table, const Setters& setters, const std::wstring& name,
                                  Value value) {
  noteNonAttribute();
  const auto found = setters.find(name);
  if (found == setters.end())
    return false;
  editMaterial(table, name, value, [&](util::Material& material) {
    noteNonAttribute();
    found->second(material, value);
    return true;
  });
  return true;
}

void Processor::setBoolAttribute(const GC::StringPtr& name, bool value) {
  bracketSetter([&] {
    if (isMaterialName(*name) &&
        setMaterialScalar(materialEditCache().mBools, vrd::getMaterialBoolSetters(), *name, value))
      return;
    if (*name == L"trim.horizontal") {
      mShapeStack.top(false)->mTrimHorizontal = value;
      return;
    }
    if (*name == L"trim.vertical") {
      mShapeStack.top(false)->mTrimVertical = value;
      return;
    }
    writeAttribute(name, 1, true, [value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
      store.setBool(list, id, value);
    });
  });
}

void Processor::setFloatAttribute(const GC::StringPtr& name, double value) {
  bracketSetter([&] {
    if (isMaterialName(*name) &&
        setMaterialScalar(materialEditCache().mFloats, vrd::getMaterialFloatSetters(), *name, value))
      return;
    Shape* shape = mShapeStack.top(false);
    if (double* field = scopeField(*shape, *name)) {
      *field = value;
      return;
    }
    if (*name == L"seedian") {
      const uint32_t seed = seedOf(value, shape->mRandom.mModulus);
      shape->mRandom.mSeed = seed;
      shape->mRandom.mState = seed;
      return;
    }
    if (isOneOf(*name, READ_ONLY_FLOAT_NAMES)) {
      reportWarning(L"Can not set float attribute " + *name + L" to " + fixedText(value) + L" (read-only)");
      return;
    }
    writeAttribute(name, 2, true, [value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
      store.setFloat(list, id, value);
    });
  });
}

void Processor::setStringAttribute(const GC::StringPtr& name, const GC::StringPtr& value) {
  bracketSetter([&] {
    if (isMaterialName(*name)) {
      // A setter that throws leaves the material as it was and caches nothing.
      bool known = true;
      try {
        editMaterial(materialEditCache().mStrings, *name, *value,
                     [&](util::Material&) { return known = setMaterialStringAttribute(*name, *value); });
      } catch (const std::exception& e) {
        reportError(L"Can not set material string attribute " + *name + L" to '" + *value + L"' (" +
                    util::toUTF16FromUTF8(e.what()) + L")");
        return;
      }
      if (known)
        return;
      if (*name == L"material.color.rgb") {
        color(value);
        return;
      }
    }
    if (isOneOf(*name, READ_ONLY_STRING_NAMES)) {
      reportWarning(L"Can not set string attribute " + *name + L" to '" + *value + L"' (read-only)");
      return;
    }
    writeAttribute(name, 3, true, [&value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
      store.addValue(list, id, value);
    });
  });
}

void Processor::setBoolArrayAttribute(const GC::StringPtr& name, const GC::BoolArrayPtr& value) {
  writeAttribute(name, 4, false, [&value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.addValue(list, id, value);
  });
}

void Processor::setFloatArrayAttribute(const GC::StringPtr& name, const GC::FloatArrayPtr& value) {
  writeAttribute(name, 5, false, [&value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.addValue(list, id, value);
  });
}

void Processor::setStringArrayAttribute(const GC::StringPtr& name, const GC::StringArrayPtr& value) {
  writeAttribute(name, 6, false, [&value](AttributeStore& store, std::vector<int32_t>& list, int32_t id) {
    store.addValue(list, id, value);
  });
}

namespace {

const std::wstring MATERIAL_COLOR = L"material.color";

/// The value of a hexadecimal digit, or -1.
int hexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9')
    return c - L'0';
  if (c >= L'a' && c <= L'f')
    return c - L'a' + 10;
  if (c >= L'A' && c <= L'F')
    return c - L'A' + 10;
  return -1;
}

/// The byte of the two digits at \p at of \p text as a fraction of 255, or
/// a negative value when either is no hexadecimal digit.
double hexByte(const std::wstring& text, std::size_t at) {
  const int high = hexDigit(text[at]), low = hexDigit(text[at + 1]);
  return high < 0 || low < 0 ? -1.0 : (16 * high + low) / 255.0;
}

/// Colour components outside [0, 1] are clamped; a value that is not a
/// number counts as out of range and becomes 0, so no NaN reaches the
/// material (or the encoders). Answers whether any was out of range.
bool clampColour(double* values, std::size_t count) {
  bool clamped = false;
  for (std::size_t k = 0; k < count; ++k) {
    double& v = values[k];
    if (v >= 0.0 && v <= 1.0)
      continue;
    clamped = true;
    v = std::isnan(v) ? 0.0 : std::min(1.0, std::max(0.0, v));
  }
  return clamped;
}

} // namespace

void Processor::setMaterialColor(const std::vector<double>& values) {
  noteNonAttribute();
  editMaterial(materialEditCache().mFloatArrays, MATERIAL_COLOR, values, [&](util::Material& material) {
    material.diffuseColor(values);
    return true;
  });
}

void Processor::color(const GC::StringPtr& colour) {
  const std::wstring& text = *colour;
  double rgb[3] = {-1.0, -1.0, -1.0};
  if ((text.size() == 7 || text.size() == 9) && text[0] == L'#')
    for (std::size_t k = 0; k < 3; ++k)
      rgb[k] = hexByte(text, 1 + 2 * k);
  if (rgb[0] < 0.0 || rgb[1] < 0.0 || rgb[2] < 0.0) {
    reportWarning(L"Color with invalid argument '" + text + L"', ignoring operation.");
    return;
  }
  setMaterialColor({rgb[0], rgb[1], rgb[2]});
  if (text.size() != 9)
    return;
  const double alpha = hexByte(text, 7);
  if (alpha < 0.0)
    reportWarning(L"Color with invalid alpha argument '" + text + L"', ignoring alpha.");
  else
    setMaterialOpacity(alpha);
}

void Processor::color(double r, double g, double b) {
  double rgb[3] = {r, g, b};
  const std::wstring given = fixedText(r) + L", " + fixedText(g) + L", " + fixedText(b);
  if (clampColour(rgb, 3))
    reportWarning(L"Color with invalid arguments '" + given + L"', value will be clamped to [0.0,1.0].");
  setMaterialColor({rgb[0], rgb[1], rgb[2]});
}

void Processor::color(double r, double g, double b, double a) {
  double rgba[4] = {r, g, b, a};
  const std::wstring given = fixedText(r) + L", " + fixedText(g) + L", " + fixedText(b) + L", " + fixedText(a);
  if (clampColour(rgba, 4))
    reportWarning(L"Color with invalid arguments '" + given + L"', value will be clamped to [0.0,1.0].");
  setMaterialColor({rgba[0], rgba[1], rgba[2]});
  setMaterialOpacity(rgba[3]);
}

void Processor::setMaterialOpacity(double opacity) {
  noteNonAttribute();
  editMaterial(materialEditCache().mFloats, MATERIAL_OPACITY, opacity, [&](util::Material& material) {
    vrd::getMaterialFloatSetters().at(MATERIAL_OPACITY)(material, opacity);
    return true;
  });
}

void Processor::setMaterialTexture(const std::wstring& name, const std::wstring& textureKey,
                                   const vrd::MaterialTextureSetter& apply) {
  noteNonAttribute();
  editMaterial(materialEditCache().mStrings, name, textureKey, [&](util::Material& material) {
    if (mDerivationContext == nullptr)
      throw std::runtime_error("SPU: no derivation context");
    const auto texture = AssetAccess::getTexture(mDerivationContext->mAssetCaches, assetBackend(), *this, textureKey);
    apply(material, texture, textureKey);
    return true;
  });
}

void Processor::setMaterialFromPairs(const GC::StringArrayPtr& pairs) {
  noteNonAttribute();
  std::vector<std::wstring> elements;
  elements.reserve(pairs->size());
  for (const GC::StringPtr& element : pairs->elements())
    elements.push_back(*element);
  editMaterial(materialEditCache().mPairs, std::wstring(), elements, [&](util::Material&) {
    if (elements.size() % 2 != 0)
      reportWarning(L"material has illegal size " + std::to_wstring(elements.size()) +
                    L", should be multiple of 2 - ignoring last entry.");
    std::vector<std::wstring> names, values;
    names.reserve(elements.size() / 2);
    values.reserve(elements.size() / 2);
    for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
      names.push_back(elements[i]);
      values.push_back(elements[i + 1]);
    }
    setMaterialAttributes(names, values);
    return true;
  });
}
