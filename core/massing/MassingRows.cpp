//===- core/massing/MassingRows.cpp - Builtin rows of the massing family --===//
#include "core/massing/MassingRows.h"

#include "core/components/CompBlindData.h"
#include "core/components/ComponentSelectors.h"
#include "core/massing/Envelope.h"
#include "core/massing/FormattedNumber.h"
#include "core/massing/PerimeterSetback.h"
#include "core/massing/SetbackOperation.h"
#include "core/massing/ShapeLOU.h"
#include "core/massing/PlaneRoofs.h"
#include "core/massing/ShedRidgeRoofs.h"
#include "core/massing/SkeletonRoofs.h"
#include "core/massing/Taper.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "core/values/Array.h"

#include "util/ToIntChecked.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace massing {

namespace {

// Connects the rule language's massing built-ins to the operations behind them. Each handler here
// reads its arguments by position, checks them, fills a parameter struct and calls the operation;
// a bad area or uv set is reported as an error and ends the call, while arrays of the wrong length
// draw a warning and the call goes on. The setback overloads share runForm, with template
// arguments saying where each value sits. installMassingRows ties handlers to names and type
// strings and lets the roof, taper and envelope families add their own.
constexpr double kMinimumArea = 0.008;
constexpr int32_t kUVSetCount = 10;

/// Corners over every face, holes included, of every mesh of the shape.
uint64_t edgeCount(const Shape& shape) {
  // Serves the length checks on the setback arrays. Null geometry and null meshes count as zero
  // edges.
  uint64_t count = 0;
  if (const GeometryAssetProxy* proxy = shape.mGeometry.get())
    for (const util::Mesh* mesh : proxy->mMeshes)
      if (mesh != nullptr)
        for (const util::MeshFace& face : mesh->mFaces)
          count += face.getCornerCount();
  return count;
}

// A missing array becomes an empty one, so on a shape with edges it is reported as too short.
std::vector<double> valuesOf(const BuiltinArguments& a, size_t k) {
  const std::shared_ptr<GC::Array<double>> array = a.as<GC::Array<double>>(k);
  return array ? array->elements() : std::vector<double>();
}

/// The uv set argument rounded, or nothing (reported) when it names none.
/// A value beyond int32 saturates in the text; NaN reads as 0 there.
bool checkUVSet(Processor& p, double value, int32_t& uvSet) {
  // In the default rounding mode halves go to the even number, so 8.5 names set 8 while 9.5
  // becomes 10 and is refused.
  const double rounded = std::nearbyint(value);
  const std::optional<int32_t> checked = util::toIntChecked<int32_t>(rounded);
  if (checked && *checked >= 0 && *checked < kUVSetCount) {
    // Written on success alone; after a refusal the caller's value is unchanged.
    uvSet = *checked;
    return true;
  }
  int32_t shown = 0;
  if (checked)
    shown = *checked;
  else if (!std::isnan(rounded))
    shown = rounded > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  p.reportError(L"Illegal uvset " + std::to_wstring(shown) + L"! Keeping original geometry.");
  return false;
}

/// The form of one row: where its arguments are.
struct SetbackForm {
  bool mIsArea = false;
  int mArea = -1;         ///< float slot of the area
  int mDistance = -1;     ///< float slot of the default distance
  int mDistances = -1;    ///< argument of the distances array
  int mMaxDistances = -1; ///< argument of the maxima array
  int mUVSet = -1;        ///< float slot of the uv set
  int mPattern = 0;
};

void runForm(Processor& p, BuiltinArguments& a, const SetbackForm& form) {
  // The shared pointer is held until the function returns, because the pattern used below is a raw
  // pointer into the same object.
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(static_cast<size_t>(form.mPattern));
  SetbackParams params;
  params.mIsArea = form.mIsArea;
  if (form.mIsArea) {
    params.mArea = a.f(static_cast<size_t>(form.mArea));
    // Negated so that NaN is refused along with small values. An area of 0.005 reads "Provided
    // area 0.005 too small (<0.008)".
    if (!(params.mArea >= kMinimumArea)) {
      p.reportError(formattedNumber("Provided area %g too small (<", params.mArea) +
                    formattedNumber("%g). Keeping original geometry.", kMinimumArea));
      return;
    }
  }
  if (form.mDistance >= 0)
    params.mDefaultDistance = a.f(static_cast<size_t>(form.mDistance));
  // Counts hole corners too, so the arrays are expected to hold entries for them.
  const uint64_t edges = edgeCount(*p.mShapeStack.top(true));
  if (form.mDistances >= 0) {
    params.mDistances = valuesOf(a, static_cast<size_t>(form.mDistances));
    // A wrong length does not stop the operation; the array is passed on as it came.
    if (params.mDistances.size() < edges)
      p.reportWarning(formattedNumber("Provided array size smaller than face edge count, using default value (%g).",
                                params.mDefaultDistance));
    else if (params.mDistances.size() > edges)
      p.reportWarning(L"Provided array size larger than face edge count, ignoring some values.");
  }
  if (form.mMaxDistances >= 0) {
    params.mMaxDistances = valuesOf(a, static_cast<size_t>(form.mMaxDistances));
    if (params.mMaxDistances.size() < edges)
      p.reportWarning(
          L"Provided array (maximum distances) size smaller than face edge count, ignoring some values.");
    else if (params.mMaxDistances.size() > edges)
      p.reportWarning(L"Provided array size larger than face edge count, ignoring some values.");
  }
  int32_t uvSet = 0;
  // Checked after the arrays, so a call can warn about its lengths and then fail on the uv set.
  if (form.mUVSet >= 0 && !checkUVSet(p, a.f(static_cast<size_t>(form.mUVSet)), uvSet))
    return;
  // A missing pattern, or a node of another kind, ends the call without a message.
  const auto* pattern = dynamic_cast<const GC::CSplitNode*>(keep.get());
  if (pattern == nullptr)
    return;
  setbackOperation(p, params, uvSet, *pattern);
}

// The parameters follow the member order of SetbackForm, which is filled by position, so both must
// change together. As template arguments they make each form a plain function that fits the
// dispatch table.
template <bool IsArea, int Area, int Distance, int Distances, int MaxDistances, int UVSet, int Pattern>
void setbackRow(Processor& p, BuiltinArguments& a, BuiltinResult&) {
  runForm(p, a, SetbackForm{IsArea, Area, Distance, Distances, MaxDistances, UVSet, Pattern});
}

/// Row 534 (CompBlindData, Setback): the face edge a pred function was
/// handed, tested with a Setback selector.
void componentIsOrientedSetback(Processor& p, BuiltinArguments& a, BuiltinResult& r) {
  const std::shared_ptr<GC::CompBlindData> blind = a.as<GC::CompBlindData>(0);
  // Set first, so that a missing object, a negative index or one past the edge list answers false.
  r.mInt = 0;
  if (!blind || !blind->mData || blind->mIndex < 0)
    return;
  const size_t index = static_cast<size_t>(blind->mIndex);
  if (index < blind->mData->mEdges.size())
    r.mInt = selectComponents(p, blind->mData->mEdges[index], a.i(1)) ? 1 : 0;
}

// Side codes for shapeLOU. The numbering differs from the envelope's street codes, where front is
// 3.
constexpr int32_t kFront = 1, kBack = 2, kLeft = 3, kRight = 4;

/// Rows 460-462: one width per side, in argument order, then the pattern.
template <int32_t... Sides> void shapeRow(Processor& p, BuiltinArguments& a, BuiltinResult&) {
  // The number of sides is also the position of the pattern. For shapeRow<kFront, kLeft> the
  // widths are arguments 0 and 1 and the pattern is argument 2, and the side list reaches shapeLOU
  // in the same order as the widths.
  constexpr size_t count = sizeof...(Sides);
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(count);
  const auto* pattern = dynamic_cast<const GC::CSplitNode*>(keep.get());
  if (pattern == nullptr)
    return;
  std::vector<double> widths;
  for (size_t k = 0; k < count; ++k)
    widths.push_back(a.f(k));
  shapeLOU(p, widths, {Sides...}, *pattern);
}

/// Rows 477 and 478: the offset's Scale and value, in the second form the
/// start edge and the edge mask, then the perimeter and remainder patterns.
template <bool WithMask> void perimeterRow(Processor& p, BuiltinArguments& a, BuiltinResult&) {
  constexpr size_t patternSlot = WithMask ? 4 : 2;
  // Both patterns stay referenced here while the operation works with plain pointers to them.
  const std::shared_ptr<GC::SplitNode> keep = a.as<GC::SplitNode>(patternSlot);
  const std::shared_ptr<GC::SplitNode> remainder = a.as<GC::SplitNode>(patternSlot + 1);
  // Without a sized perimeter pattern nothing happens. The remainder pattern may be null and is
  // passed on as such.
  GC::SSplitNode* perimeter = keep ? keep->asSized() : nullptr;
  if (perimeter == nullptr)
    return;
  PerimeterParams params;
  params.mOffsetIsRelative = a.i(0) == GC::SCALE_REL;
  params.mOffset = a.f(1);
  if constexpr (WithMask) {
    const int32_t start = perimeterStartEdge(a.f(2));
    const std::shared_ptr<GC::BoolArray> mask = a.as<GC::BoolArray>(3);
    const std::vector<unsigned char> bits = mask ? mask->elements() : std::vector<unsigned char>();
    // Warns about the length and nothing more; the mask is used as given.
    checkSelectedEdgesMask(p, bits.size());
    params.mSelectedEdgesMask.assign(bits.begin(), bits.end());
    if (const GeometryAssetProxy* proxy = p.mShapeStack.top(true)->mGeometry.get())
      for (const util::Mesh* mesh : proxy->mMeshes)
        if (mesh != nullptr)
          for (const util::MeshFace& face : mesh->mFaces) {
            // The 64-bit signed count keeps the remainder signed and the sum from overflowing. On
            // a 4-corner face a start of -1 gives 3 and a start of 5 gives 1; a face without
            // corners gets 0, which avoids a division by zero.
            const int64_t c = face.getCornerCount();
            // Holes get an entry as well, because the operation looks the start edge up by a face
            // number that counts them.
            params.mStartEdges.push_back(c == 0 ? 0 : static_cast<int32_t>(((start % c) + c) % c));
          }
    // Edges beyond the end of the mask count as not selected.
    params.mDefaultSelected = false;
  }
  splitAndSetbackPerimeter(p, params, *perimeter, remainder.get());
}

} // namespace

void installMassingRows() {
  // Argument slots: floats by position, arrays and the pattern as objects
  // by position.
  BuiltinDispatch::install("setback", "FloatArray,SplitNode", setbackRow<false, -1, -1, 0, -1, -1, 1>);
  // The template numbers are argument positions and must match the type string. Here the distances
  // array is 0, the uv set 1 and the pattern 2.
  BuiltinDispatch::install("setback", "FloatArray,float,SplitNode", setbackRow<false, -1, -1, 0, -1, 1, 2>);
  BuiltinDispatch::install("setback", "float,SplitNode", setbackRow<false, -1, 0, -1, -1, -1, 1>);
  BuiltinDispatch::install("setback", "float,float,SplitNode", setbackRow<false, -1, 0, -1, -1, 1, 2>);
  BuiltinDispatch::install("setbackToArea", "float,SplitNode", setbackRow<true, 0, -1, -1, -1, -1, 1>);
  BuiltinDispatch::install("setbackToArea", "float,float,SplitNode", setbackRow<true, 0, -1, -1, -1, 1, 2>);
  BuiltinDispatch::install("setbackToArea", "float,FloatArray,FloatArray,SplitNode",
                           setbackRow<true, 0, -1, 1, 2, -1, 3>);
  // The fullest form: area 0, distances 1, maxima 2, uv set 3, pattern 4. A default distance is
  // the one value it does not take.
  BuiltinDispatch::install("setbackToArea", "float,FloatArray,FloatArray,float,SplitNode",
                           setbackRow<true, 0, -1, 1, 2, 3, 4>);
  BuiltinDispatch::install("setbackToArea", "float,FloatArray,SplitNode", setbackRow<true, 0, -1, 1, -1, -1, 2>);
  BuiltinDispatch::install("setbackToArea", "float,FloatArray,float,SplitNode", setbackRow<true, 0, -1, 1, -1, 2, 3>);
  BuiltinDispatch::install("_$componentIsOriented", "CompBlindData,Setback", componentIsOrientedSetback);
  // The side order in the template is the order of the width arguments, so swapping two sides
  // would silently swap their widths.
  BuiltinDispatch::install("shapeL", "float,float,SplitNode", shapeRow<kFront, kLeft>);
  BuiltinDispatch::install("shapeO", "float,float,float,float,SplitNode", shapeRow<kFront, kRight, kBack, kLeft>);
  BuiltinDispatch::install("shapeU", "float,float,float,SplitNode", shapeRow<kFront, kRight, kLeft>);
  BuiltinDispatch::install("splitAndSetbackPerimeter", "Scale,float,SplitNode,SplitNode", perimeterRow<false>);
  BuiltinDispatch::install("splitAndSetbackPerimeter", "Scale,float,float,BoolArray,SplitNode,SplitNode",
                           perimeterRow<true>);
  installEnvelopeRows();
  installSkeletonRoofRows();
  installPlaneRoofRows();
  installShedRidgeRoofRows();
  installTaperRows();
}

} // namespace massing
