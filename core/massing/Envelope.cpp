//===- core/massing/Envelope.cpp - The envelope built-ins -----------------===//
//
// The front ends check their arguments and fill per-slot (or per-edge)
// base heights and angles; the driver classifies every face's edges into
// slots, builds the level list the kernel sweeps by and collects one mesh of
// volumes per source mesh. A face whose volume fails leaves the whole shape
// as it was.
//
//===----------------------------------------------------------------------===//
#include "core/massing/Envelope.h"

#include "core/components/ComponentSelectors.h"
#include "core/derivation/AutoTags.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/InitialShapeSelectors.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "core/values/Array.h"
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace massing {
namespace {

using util::Vector3;

// Sweeps a volume from the outer faces of the current shape and swaps the result in as its new
// geometry. The dispatch rows at the end unpack the arguments through sides or envelopeArrays,
// which clamp them and hand over two parallel lists, base heights and angles, indexed by slot.
// buildZoningVolume then walks the meshes, gives each edge of a face a slot, has
// buildEnvelopeLevels turn the lists into height levels, and calls the kernel once per face. The
// shape receives its new geometry after the last face has succeeded, so an early return leaves the
// old geometry in place.
constexpr double kUnsetBaseHeight = 3.4028234663852886e38;
constexpr double kSameLevel = 0.0008;
/// The street code of each slot: front, right, back, left.
constexpr int32_t kSlotCodes[4] = {3, 6, 4, 5};

/// \p value with two decimals, whatever the locale.
std::wstring twoDecimals(double value) {
  char text[64];
  // to_chars writes no terminator, so the returned end pointer bounds the text.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::wstring(text, end);
}

// An index of -1 means a plain argument, shown by its name. Otherwise the element word and index
// are used, as in "Height element 2", and name is not read, so array callers may pass null.
std::wstring subject(const wchar_t* name, const wchar_t* element, int32_t index) {
  return index == -1 ? std::wstring(name) : std::wstring(element) + L" element " + std::to_wstring(index);
}

/// The outward direction of edge \p k of \p face within the face's plane.
Vector3<double> outwardOf(const util::Mesh& mesh, const util::MeshFace& face, size_t k) {
  const size_t n = face.mVertexIndices.size();
  const Vector3<double> edge =
      mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]] - mesh.mVertexCoords[face.mVertexIndices[k]];
  // Edge cross normal points away from a face that runs counter-clockwise about its normal. With
  // normal (0,1,0), an edge running along (0,0,1) on the x = 0 side gives (-1,0,0).
  Vector3<double> d = edge.cross(face.mNormal);
  const double length = d.length();
  // A zero-length edge has no direction, and dividing by its length would yield non-finite values.
  // It gets +y instead, which in an unrotated shape matches none of the four sides.
  if (length <= 1e-25)
    return {0, 1, 0};
  return d * (1.0 / length);
}

// The small slack lets a diagonal direction count as dominant on both of its axes despite
// rounding. Which side gets such an edge is then settled by the order in which the slots are
// tried.
bool dominates(double component, const Vector3<double>& w) {
  const double a = std::abs(component) + 1e-14;
  return a >= std::abs(w.x) && a >= std::abs(w.y) && a >= std::abs(w.z);
}

// Fallback when the initial shape offers no street selectors: +z is front (3), -z back (4), -x
// left (5) and +x right (6). A direction that is mostly vertical matches no code, so its edge
// keeps the default slot.
bool matchesWithoutStreets(int32_t code, const Vector3<double>& w) {
  switch (code) {
  case 3: return w.z > 0 && dominates(w.z, w);
  case 4: return w.z < 0 && dominates(w.z, w);
  case 5: return w.x < 0 && dominates(w.x, w);
  case 6: return w.x > 0 && dominates(w.x, w);
  default: return false;
  }
}

/// The transform from scope to object coordinates.
util::Matrix<double> scopeToObject(const Shape& shape) {
  // The calls go from the outer frame inwards, pivot before scope and position before rotation.
  // Translations and rotations do not commute, so another order would give another transform.
  util::Matrix<double> m;
  util::translateMatrix4(m, shape.mPivotPosition);
  util::rotateMatrix4XYZ(m, shape.mPivotOrientation);
  util::translateMatrix4(m, shape.mScopePosition);
  util::rotateMatrix4XYZ(m, shape.mScopeRotation);
  return m;
}

/// Appends to \p selected the edges of \p face matching \p code that no
/// earlier slot took.
void selectEnvelopeEdges(const util::Mesh& mesh, uint32_t f, int32_t code, Processor& p, std::set<uint32_t>& assigned,
                         std::vector<uint32_t>& selected) {
  const Shape& shape = *p.mShapeStack.top(true);
  const util::Matrix<double> toObject = scopeToObject(shape);
  const InitialShapeSelectors* streets = selectors::initialShapeSelectors(p);
  const util::MeshFace& face = mesh.mFaces[f];
  for (uint32_t k = 0; k < face.mVertexIndices.size(); ++k) {
    // An edge belongs to the first slot that claims it. With the order front, right, back, left, a
    // direction halfway between +z and +x goes to front when there are no streets.
    if (assigned.count(k) != 0)
      continue;
    Vector3<double> w;
    // The mesh is in scope coordinates while the side tests work in object space, so the direction
    // is turned first.
    toObject.transformDirection(w, outwardOf(mesh, face, k));
    const bool match = streets != nullptr ? streets->matches(code, w) : matchesWithoutStreets(code, w);
    if (match) {
      selected.push_back(k);
      assigned.insert(k);
    }
  }
}

util::EnvelopeTagLists envelopeTags() {
  const std::vector<util::Tag>& all = AutoTags::getNames().mTags;
  // The lists are filled by position, so the order of the indices must match the members of
  // EnvelopeTagLists. The entry just before these, 19, is the one buildZoningVolume uses to strip
  // older tags.
  return util::EnvelopeTagLists{{all[20]}, {all[21]}, {all[22]}, {all[23]}, {all[24]}};
}

void reportFailure(Processor& p) {
  p.reportError(L"Operation failed, keeping original geometry");
}

} // namespace

void clampEnvelopeHeight(Processor& p, const wchar_t* name, double& value, int32_t index) {
  if (!(value < 0))
    return;
  // The text is built before the value is overwritten, so it shows what the caller gave: -2.5
  // reads "is -2.50".
  p.reportWarning(subject(name, L"Height", index) + L" is " + twoDecimals(value) +
                  L", heights < 0 not supported! Using 0.");
  value = 0;
}

void clampEnvelopeAngle(Processor& p, const wchar_t* name, double& value, int32_t index) {
  if (!(value > 90))
    return;
  p.reportWarning(subject(name, L"Angle", index) + L" is " + twoDecimals(value) +
                  L" deg, angles > 90 deg not supported! Using 90 deg.");
  value = 90;
}

void buildEnvelopeLevels(const std::vector<double>& heights, const std::vector<double>& angles,
                         std::vector<util::EnvelopeHeightGroup>& levels) {
  std::vector<std::pair<double, size_t>> order;
  // std::max with 0.0 as its first argument returns 0.0 for NaN as well as for negative heights.
  // That keeps NaN out of the sort, where it would break the ordering the comparison needs.
  for (size_t i = 0; i < heights.size(); ++i)
    order.emplace_back(std::max(0.0, heights[i]), i);
  // Sorted by height, with the slot index carried along so that the angle can be found again. The
  // stable sort keeps equal heights in slot order.
  std::stable_sort(order.begin(), order.end(),
                   [](const std::pair<double, size_t>& a, const std::pair<double, size_t>& b) { return a.first < b.first; });
  levels.clear();
  // The ground level exists even for empty input and starts with 90 for every slot. Heights {0, 3}
  // with angles {60, 45} give level 0 with {60, 90} and level 3 with {60, 45}.
  levels.push_back({0.0, std::vector<double>(angles.size(), 90.0)});
  for (const auto& [h, i] : order) {
    // The comparison is with the start of the current level, not with the previous height. Heights
    // 5, 5.0005 and 5.001 therefore give levels at 5 and 5.001, the middle one joining the first.
    // A new level begins as a copy of the angles below it, so slots that changed earlier keep
    // their angle.
    if (h > levels.back().mHeight + kSameLevel)
      levels.push_back({h, levels.back().mAngles});
    // The lists may differ in length. A height without an angle sets nothing, and an angle without
    // a height leaves its slot at 90 on all levels, which the per-edge form uses for its filler
    // slot.
    if (i < levels.back().mAngles.size())
      levels.back().mAngles[i] = angles[i];
  }
}

bool buildZoningVolume(Processor& p, double maxHeight, const std::vector<double>& heights,
                       const std::vector<double>& angles, int32_t direction, const int32_t* codes) {
  Shape& shape = *p.mShapeStack.top(true);
  const GeometryAssetProxyRef held = shape.mGeometry;
  shape.updateTrackedVertices();
  // Any other direction value sweeps along the face normal.
  const bool worldUp = direction == ENVELOPE_WORLD_UP;
  util::Matrix<double> toWorld, fromWorld;
  // For world up the faces are taken from scope through pivot and origin rotation into world axes,
  // where up is +y. The origin's rotation is all that is applied of it here, and the inverse
  // brings the finished volumes back to scope coordinates.
  if (worldUp) {
    if (p.mDerivationContext) {
      const double* o = p.mDerivationContext->mOriginOrientation;
      util::rotationMatrixXYZ(toWorld, o[0], o[1], o[2]);
    }
    util::multiplyMatrix4InPlace(toWorld, shape.getPivotMatrix());
    util::translateMatrix4(toWorld, shape.mScopePosition);
    util::rotateMatrix4XYZ(toWorld, shape.mScopeRotation);
    fromWorld = toWorld.invert();
  }
  const util::EnvelopeTagLists tags = envelopeTags();
  const util::TagQuery envelopeQuery = AutoTags::getNames().mTags[19];
  std::wstring warnings;
  std::vector<std::unique_ptr<util::Mesh>> results;
  std::vector<util::EnvelopeHeightGroup> levels;
  // The side forms use the same levels for all faces, so one build serves the whole run. The
  // per-edge form rebuilds them for each face.
  bool levelsBuilt = false;
  // Running count of corners over all meshes, used as the index of a face's first edge in the
  // per-edge arrays.
  size_t offset = 0;

  // A shape without geometry skips the loop, ends up with an empty proxy and still counts as a
  // success.
  if (held.get() != nullptr) {
    const util::Matrix<double> toScope = held->computeScopeTransform(shape.mScopeSize);
    for (const util::Mesh* source : held->mMeshes) {
      if (source == nullptr)
        continue;
      util::Mesh copy(*source, toScope);
      // Tags matching entry 19 are dropped from the working copy before the kernel sees it; the
      // source mesh is left alone.
      copy.deleteTags(envelopeQuery, 0);
      const util::FaceHoleMap holes(copy.mHoles);
      results.push_back(std::make_unique<util::Mesh>(copy.mName));
      util::Mesh& out = *results.back();
      for (uint32_t f = 0; f < copy.mFaces.size(); ++f) {
        const size_t n = copy.mFaces[f].mVertexIndices.size();
        const size_t faceOffset = offset;
        // Advanced before the hole test, so holes use up array entries too. After a face of 4
        // corners and a hole of 4, the next face reads from entry 8.
        offset += n;
        if (holes.isHole(f))
          continue;
        // Slot 0 is the default, so in the side forms an edge that matches no side is treated as
        // front.
        std::vector<uint32_t> slots(n, 0);
        std::vector<double> faceHeights, faceAngles;
        const std::vector<double>* useHeights = &heights;
        const std::vector<double>* useAngles = &angles;
        if (codes == nullptr) {
          // The angle count guards both copies, so heights must be at least as long as angles.
          // envelopeArrays evens out the two before calling.
          if (faceOffset < angles.size()) {
            const size_t m = std::min(n, angles.size() - faceOffset);
            faceHeights.assign(heights.begin() + faceOffset, heights.begin() + faceOffset + m);
            faceAngles.assign(angles.begin() + faceOffset, angles.begin() + faceOffset + m);
          }
          // One extra slot of 90 catches the edges the arrays do not reach. With 6 angles and a
          // 4-edge face starting at entry 4, the face gets two angles plus this one, and its slots
          // become 0, 1, 2, 2. When the arrays cover the whole face, no edge points to it.
          faceAngles.push_back(90.0);
          buildEnvelopeLevels(faceHeights, faceAngles, levels);
          for (size_t k = 0; k < n; ++k)
            slots[k] = static_cast<uint32_t>(std::min(k, faceAngles.size() - 1));
          useHeights = &faceHeights;
          useAngles = &faceAngles;
        } else {
          if (!levelsBuilt) {
            buildEnvelopeLevels(heights, angles, levels);
            levelsBuilt = true;
          }
          // Fresh for each face, because edge numbers start again at 0.
          std::set<uint32_t> assigned;
          for (uint32_t s = 0; s < 4; ++s) {
            std::vector<uint32_t> selected;
            selectEnvelopeEdges(copy, f, codes[s], p, assigned, selected);
            for (uint32_t edge : selected)
              slots[edge] = s;
          }
        }
        std::unique_ptr<util::Mesh> volume;
        if (!worldUp) {
          volume = util::createEnvelope(copy, f, holes, maxHeight, levels, *useHeights, *useAngles, slots,
                                        copy.mFaces[f].mNormal, tags, &warnings);
        } else {
          const util::Mesh world(copy, toWorld);
          // The y part of the unit normal is the cosine of the face's tilt, and the heights are
          // scaled by it. At 0.8 a height of 10 becomes 8; a level face keeps its heights.
          const double ny = world.mFaces[f].mNormal.y;
          std::vector<double> scaled(*useHeights);
          for (double& h : scaled)
            h *= ny;
          std::vector<util::EnvelopeHeightGroup> scaledLevels;
          // The levels are rebuilt from the scaled heights, since the merging tolerance applies to
          // the values the kernel sweeps by.
          buildEnvelopeLevels(scaled, *useAngles, scaledLevels);
          volume = util::createEnvelope(world, f, holes, maxHeight * ny, scaledLevels, scaled, *useAngles, slots,
                                        {0, 1, 0}, tags, &warnings);
          if (volume != nullptr)
            volume->transform(fromWorld);
        }
        // One failed face abandons the volumes built so far, and the kernel warnings gathered up
        // to here are not reported.
        if (volume == nullptr)
          return false;
        out.append(*volume, false, false);
      }
    }
  }
  if (!warnings.empty())
    p.reportWarning(warnings);
  // Must come before the release loop below, which empties the pointers read here.
  if (shape.mGTNode != nullptr && shape.mGTNode->hasComponentTracker())
    for (size_t i = 0; i < results.size(); ++i)
      MeshTracker::updateMesh(shape.mGTNode->mMeshTracker, i, *results[i]);
  std::vector<util::Mesh*> meshes;
  for (std::unique_ptr<util::Mesh>& mesh : results)
    meshes.push_back(mesh.release());
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("ZoningVolume", meshes)));
  // The volumes reach beyond the old faces, so the scope is fitted to them again.
  shape.fitScopeToGeometry(false);
  return true;
}

// Expects four entries per list in the order of kSlotCodes, already clamped.
void envelopeSides(Processor& p, double maxHeight, std::vector<double> heights, std::vector<double> angles,
                   int32_t direction) {
  if (!buildZoningVolume(p, maxHeight, heights, angles, direction, kSlotCodes))
    reportFailure(p);
}

void envelopeArrays(Processor& p, double maxHeight, std::vector<double> heights, std::vector<double> angles,
                    int32_t direction) {
  // Clamped here because this form does not pass through sides. The elements follow after the
  // padding, so warnings about lengths come before those about values.
  clampEnvelopeHeight(p, L"maxHeight", maxHeight, -1);
  if (heights.size() < angles.size()) {
    p.reportWarning(L"less number of heights (" + std::to_wstring(heights.size()) + L") than angles (" +
                    std::to_wstring(angles.size()) + L") provided, filling up with 0.");
    heights.resize(angles.size(), 0.0);
  } else if (angles.size() < heights.size()) {
    p.reportWarning(L"less number of angles (" + std::to_wstring(angles.size()) + L") than heights (" +
                    std::to_wstring(heights.size()) + L") provided, filling up with 90 deg.");
    angles.resize(heights.size(), 90.0);
  }
  for (size_t i = 0; i < heights.size(); ++i) {
    clampEnvelopeHeight(p, nullptr, heights[i], static_cast<int32_t>(i));
    clampEnvelopeAngle(p, nullptr, angles[i], static_cast<int32_t>(i));
  }
  if (!buildZoningVolume(p, maxHeight, heights, angles, direction, nullptr))
    reportFailure(p);
}

namespace {

/// Checks the named side values in the order the form reports them and
/// runs the side-slot driver. \p form: 3, 5, 7 or 9 value arguments.
void sides(Processor& p, int32_t direction, const BuiltinArguments& a, size_t first, int form) {
  // first is 1 when a Direction argument leads the row and 0 otherwise; the other positions count
  // from it.
  double maxHeight = a.f(first);
  clampEnvelopeHeight(p, L"maxHeight", maxHeight, -1);
  // A side the form does not name keeps the largest float as base height and 90 as angle. The
  // level opened for it at that height sets 90 over 90, so it changes nothing for the side's
  // edges.
  std::vector<double> h(4, kUnsetBaseHeight), g(4, 90.0);
  // at is the place of the height after maxHeight's position; its angle follows directly.
  auto set = [&](size_t slot, const wchar_t* heightName, const wchar_t* angleName, size_t at) {
    h[slot] = a.f(first + at);
    clampEnvelopeHeight(p, heightName, h[slot], -1);
    g[slot] = a.f(first + at + 1);
    clampEnvelopeAngle(p, angleName, g[slot], -1);
  };
  set(0, L"frontBaseHeight", L"frontAngle", 1);
  if (form == 5 || form == 7)
    set(2, L"backBaseHeight", L"backAngle", 3);
  // One pair of values serves right and left. It is read and clamped once, then copied, so a bad
  // side value warns once and not twice.
  if (form == 7) {
    set(1, L"sideBaseHeight", L"sideAngle", 5);
    h[3] = h[1];
    g[3] = g[1];
  }
  // The arguments come as front, back, right, left, but right is checked before back, which fixes
  // the order of the warnings.
  if (form == 9) {
    set(1, L"rightBaseHeight", L"rightAngle", 5);
    set(2, L"backBaseHeight", L"backAngle", 3);
    set(3, L"leftBaseHeight", L"leftAngle", 7);
  }
  envelopeSides(p, maxHeight, h, g, direction);
}

// A missing array reads as an empty one, which envelopeArrays then pads to the length of the
// other.
std::vector<double> floats(const BuiltinArguments& a, size_t k) {
  const std::shared_ptr<GC::FloatArray> array = a.as<GC::FloatArray>(k);
  return array ? array->elements() : std::vector<double>();
}

struct EnvelopeRow {
  const char* mTypes;
  BuiltinHandler mHandler;
};

// Rows without Direction pass 0, which is ENVELOPE_NORMAL. The type string and the numbers given
// to sides must agree: a leading Direction shifts the first value to position 1, and the last
// number is the count of values from there on.
const EnvelopeRow kEnvelopeRows[] = {
    {"Direction,float,float,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, a.i(0), a, 1, 3); }},
    {"Direction,float,float,float,float,float",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, a.i(0), a, 1, 5); }},
    {"Direction,float,float,float,float,float,float,float",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, a.i(0), a, 1, 7); }},
    {"Direction,float,float,float,float,float,float,float,float,float",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, a.i(0), a, 1, 9); }},
    {"float,float,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, 0, a, 0, 3); }},
    {"float,float,float,float,float", [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, 0, a, 0, 5); }},
    {"float,float,float,float,float,float,float",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, 0, a, 0, 7); }},
    {"float,float,float,float,float,float,float,float,float",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) { sides(p, 0, a, 0, 9); }},
    {"Direction,float,FloatArray,FloatArray",
     [](Processor& p, BuiltinArguments& a, BuiltinResult&) {
       envelopeArrays(p, a.f(1), floats(a, 2), floats(a, 3), a.i(0));
     }},
};

} // namespace

void installEnvelopeRows() {
  for (const EnvelopeRow& row : kEnvelopeRows)
    BuiltinDispatch::install("envelope", row.mTypes, row.mHandler);
}

} // namespace massing
