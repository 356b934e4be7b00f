//===- core/processor/GeometryRows.cpp - Builtin rows of geometry queries -===//
//
// The geometry$ rows, getTreeKey, getMaterial and readMaterial: what a rule
// may ask about the current shape's geometry, its place in the tree and its
// materials. Every read of the shape goes through the shape stack's
// recording top.
//
//===----------------------------------------------------------------------===//
#include "core/processor/KernelRows.h"

#include "core/builtins/UVSetNumber.h"
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/TagNameTable.h"
#include "core/derivation/TagUtils.h"
#include "core/materials/MaterialStringForm.h"
#include "core/processor/InlineContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/GeometryQueries.h"
#include "core/shapes/Shape.h"
#include "core/values/Array.h"

#include "util/Shader.h"
#include "util/triangulation/UVUnwarper.h"
#include "vrd/ContentType.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <memory>
#include <set>
#include <stdexcept>

namespace {

using Args = BuiltinArguments;

// Passing true asks for the recording top, so a query that goes through here, or through
// geometry(), counts as a read of the shape.
const Shape& current(Processor& p) {
  return *p.mShapeStack.top(true);
}

const GeometryAssetProxy& geometry(Processor& p) {
  return *current(p).mGeometry;
}

const util::Matrix<double>& worldFrame(Processor& p) {
  return p.mDerivationContext->mPivotTransform;
}

// The values are handed on as the axis argument of getUVRange and UVUnwarper, so they must keep
// matching what those expect.
enum UVAxis : int { U = 0, V = 1 };
enum UVBound { LOWER, UPPER };
enum SurfaceParameterization : int32_t { UNIT_SPACE = 0, UV_SPACE = 1 };
enum MaterialSelector : int32_t { USED = 0, SHAPE = 1, GEOMETRY = 2 };
// Only CHANGED is named because materialTexts compares against it alone: any other mode lists the
// unchanged values as well.
enum MaterialMode : int32_t { CHANGED = 0 };

/// uMin, uMax, vMin, vMax of uv set \p value; an illegal set reports and
/// answers 0.
double uvBound(Processor& p, double value, int axis, UVBound bound) {
  const GeometryAssetProxy& proxy = geometry(p);
  uint64_t set;
  // The order of the two tests matters: set has no value until toUVSetNumber succeeds, and the
  // bound keeps it a legal index for getUVRange.
  if (!GC::toUVSetNumber(value, set) || set >= util::Mesh::kUVSetCount) {
    p.reportError(GC::illegalUVSetMessage(value));
    return 0.0;
  }
  double min, max;
  GeometryAssetProxy::getUVRange(proxy, set, axis, &min, &max);
  return bound == LOWER ? min : max;
}

/// du or dv: the extent of the set's coordinates in uv space; unit space is
/// the unwrapper's.
double uvExtent(Processor& p, double value, int32_t parameterization, int axis) {
  const GeometryAssetProxy& proxy = geometry(p);
  uint64_t set;
  // An illegal set answers 0 silently here, whereas uvBound reports an error for the same input.
  if (!GC::toUVSetNumber(value, set) || set >= util::Mesh::kUVSetCount)
    return 0.0;
  // The result is a mesh index, and one at or past the number of meshes means that every mesh has
  // coordinates on this set. A single bare mesh is enough to make the whole extent 0, even if the
  // others have coordinates.
  const size_t bare = geometryqueries::firstMeshWithoutUVs(proxy, set);
  if (bare < proxy.mMeshes.size()) {
    p.reportWarning(L"Mesh " + std::to_wstring(bare) + L" has no texture coords on uv set " + std::to_wstring(set) +
                    L", returning 0.");
    return 0.0;
  }
  double min, max;
  GeometryAssetProxy::getUVRange(proxy, set, axis, &min, &max);
  // A minimum above the maximum marks an empty range; without this test the subtraction below
  // would answer a negative extent.
  if (min > max)
    return 0.0;
  // In uv space the extent is the plain width of the range: coordinates from 0.25 to 1.75 give
  // 1.5, wherever the range starts.
  if (parameterization == UV_SPACE)
    return max - min;
  if (parameterization == UNIT_SPACE) {
    // The unwrapper also needs the scope size, which the uv range alone does not carry. Narrowing
    // the set is lossless because it was checked against kUVSetCount above.
    const util::UVUnwarper unwarper(proxy, current(p).mScopeSize, static_cast<uint32_t>(set), axis);
    return unwarper.unwarpedEnd() - unwarper.unwarpedStart();
  }
  // An unknown parameterization answers 0 without a report.
  return 0.0;
}

bool hasUVsIn(Processor& p, double value) {
  const GeometryAssetProxy& proxy = geometry(p);
  uint64_t set;
  // The query runs only for a number that converts to a set; anything else answers false without
  // an error, unlike uvBound.
  return GC::toUVSetNumber(value, set) && geometryqueries::hasUVs(proxy, set);
}

// Takes the texts by value so that each one can be moved into its own shared string. The result is
// a single row with one column per text, in the order given.
GC::StringArrayPtr oneRow(std::vector<std::wstring> texts) {
  auto elements = std::make_shared<std::vector<GC::StringPtr>>();
  elements->reserve(texts.size());
  for (std::wstring& text : texts)
    elements->push_back(std::make_shared<std::wstring>(std::move(text)));
  return GC::makeArray(std::move(elements), 1);
}

/// Key and value texts as a two-column array, one row per pair.
GC::StringArrayPtr keyValueRows(const util::Material& material, bool changedOnly) {
  auto texts = std::make_shared<std::vector<GC::StringPtr>>();
  vrd::materialToSRLStrings(material, changedOnly, *texts);
  // Counted before the call below because texts is moved there and the evaluation order of
  // arguments is unspecified. The list alternates key and value, so 6 texts make 3 rows.
  const uint64_t rows = texts->size() / 2;
  return GC::makeArray(std::move(texts), rows);
}

GC::StringArrayPtr materialTexts(Processor& p, int32_t selector, int32_t mode) {
  const Shape& shape = current(p);
  const bool changedOnly = mode == CHANGED;
  // Answered before the geometry is looked at, so the shape's own material is available even when
  // there are no meshes.
  if (selector == SHAPE)
    return keyValueRows(shape.mMaterial, changedOnly);
  // An unknown selector is answered with the default shader's material instead of an error. With
  // changedOnly set, the same filter applies to it as to a real material.
  if (selector != USED && selector != GEOMETRY)
    return keyValueRows(util::Material(util::Shader::getDefaultShader()), changedOnly);
  const util::Mesh* first = nullptr;
  // Only the first mesh that is not null speaks for the geometry; the materials of later meshes do
  // not enter the answer.
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (mesh != nullptr) {
      first = mesh;
      break;
    }
  // A geometry without meshes has no material of its own: the default
  // material stands in for it.
  if (first == nullptr)
    return keyValueRows(util::Material(util::Shader::getDefaultShader()), changedOnly);
  if (selector == GEOMETRY)
    return keyValueRows(first->mMaterial, changedOnly);
  // USED is the remaining case: the mesh's material is the base and the values set on the shape
  // are laid over it, so the shape wins where both define a key.
  return keyValueRows(util::Material::withOverrides(first->mMaterial, shape.mMaterial.getValues()), changedOnly);
}

GC::StringArrayPtr materialFileTexts(Processor& p, const std::wstring& name) {
  DerivationContext& context = *p.mDerivationContext;
  DataBackendAssets backend(context.mCache, context.mResolveMap);
  // The mode is fixed to changed values only, as the row for material files has no mode argument.
  return keyValueRows(AssetAccess::loadMaterialFile(context.mAssetCaches, backend, p, name), true);
}

bool isInstanced(Processor& p) {
  const Shape& shape = current(p);
  GeometryConverter& converter = p.mDerivationContext->mGeometryConverter;
  // A proxy the converter does not know is no inserted asset; converting
  // it only to ask would make one.
  if (!converter.hasGeometry(shape.mGeometry))
    return false;
  const std::shared_ptr<vrdx::Geometry> asset = converter.getGeometry(shape.mGeometry);
  // Having a converted asset is not enough: it counts as instanced only if the data backend holds
  // geometry under its URI in this derivation's cache. The null test guards the call to getURI.
  return asset && vrdx::DataBackend::isCached(p.mDerivationContext->mCache, vrd::CT_GEOMETRY, asset->getURI());
}

/// The shape's position in the tree: the index among its parent's children
/// at every level from the root, each followed by ";".
GC::StringPtr treeKey(const Processor& p) {
  // During a batch the key belongs to the batch's outermost shape, otherwise to the predecessor.
  // If the chosen pointer is null, the loop does not run and the key is empty.
  const Shape* shape = p.mBatch != nullptr ? p.mBatch->mOutermostShape : p.mPredecessorShape;
  std::vector<size_t> path;
  for (; shape != nullptr; shape = shape->mParent) {
    // The root has no parent to be counted in and therefore keeps position 0, so the key of any
    // shape begins with "0;".
    size_t position = 0;
    if (shape->mParent != nullptr) {
      const std::vector<Shape*>& siblings = shape->mParent->mChildren;
      position = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), shape) - siblings.begin());
    }
    path.push_back(position);
  }
  auto key = std::make_shared<std::wstring>();
  // The path was gathered from the shape upwards, so it is read backwards to put the root first.
  // The second child of the root's third child collects 1, 2, 0 and yields "0;2;1;".
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    *key += std::to_wstring(*it) + L";";
  return key;
}

/// Values of the rule language's TagQueryComponentSelector.
enum TagQueryComponent : int32_t { TAGS_OF_VERTICES = 0, TAGS_OF_EDGES = 1, TAGS_OF_FACES = 2, TAGS_OF_ALL = 3 };

/// The tag sets of \p mesh that \p component selects, appended to \p marked
/// (indices as the records hold them, kNoTagSet included). The primary
/// records are the points when there are any, else the lines, else the
/// faces.
void markTagSets(const util::Mesh& mesh, int32_t component, std::vector<uint32_t>& marked) {
  // The reference binds to one of the mesh's own lists without a copy, so it is valid only as long
  // as the mesh is. The face list is also the fallback when all three are empty, and then nothing
  // gets marked.
  const std::vector<util::MeshFace>& primary = !mesh.mPoints.empty()  ? mesh.mPoints
                                               : !mesh.mLines.empty() ? mesh.mLines
                                                                      : mesh.mFaces;
  // Collects the one tag set that each record carries for itself, as opposed to the sets stored
  // per index in its layers.
  const auto own = [&](const std::vector<util::MeshFace>& records) {
    for (const util::MeshFace& record : records)
      marked.push_back(record.mTagSet);
  };
  // Collects the mCount entries of layer k from each record that has the layer. The hasLayer test
  // must come before at(), since a record without tags on its edges or vertices may lack it.
  const auto layer = [&](const std::vector<util::MeshFace>& records, uint32_t k) {
    for (const util::MeshFace& record : records)
      if (record.mIndexLayers.hasLayer(k))
        for (uint32_t i = 0; i < record.mIndexLayers.mCount; ++i)
          marked.push_back(record.mIndexLayers.at(k, i));
  };
  switch (component) {
  case TAGS_OF_FACES:
    if (!mesh.mFaces.empty())
      own(primary);
    break;
  case TAGS_OF_EDGES:
    if (!mesh.mLines.empty())
      own(primary);
    else
      layer(mesh.mFaces, util::FaceIndexLayers::kEdgeTagLayer);
    break;
  case TAGS_OF_VERTICES:
    // Points carry vertex tags as their own set; without points these tags sit in the vertex layer
    // of the lines or faces.
    if (!mesh.mPoints.empty())
      own(mesh.mPoints);
    else
      layer(primary, util::FaceIndexLayers::kVertexTagLayer);
    break;
  // Takes TAGS_OF_ALL and also any unknown component. A set may be appended several times here,
  // which forEachMarkedSet removes.
  default:
    own(primary);
    layer(primary, util::FaceIndexLayers::kEdgeTagLayer);
    layer(primary, util::FaceIndexLayers::kVertexTagLayer);
  }
}

/// The query of a tag row: null without a text; its warning is reported.
std::unique_ptr<util::TagQuery> tagQuery(Processor& p, const std::wstring* text) {
  // Null means no filter to the callers, so every tag matches; an empty text still builds a query
  // and is not the same thing.
  if (text == nullptr)
    return nullptr;
  auto query = std::make_unique<util::TagQuery>();
  std::wstring warning;
  // The query is built against the derivation's tag name table, the same one tagTexts uses to turn
  // tags back into text. A warning does not stop the query from being used.
  TagUtils::filterTagQuery(p.mDerivationContext->getAutoTags(), *text, *query, &warning);
  if (!warning.empty())
    p.reportWarning(warning);
  return query;
}

/// Calls \p each with every marked set of every mesh once (table, index),
/// until it answers true; answers whether one did.
template <typename Each> bool forEachMarkedSet(Processor& p, int32_t component, Each each) {
  // Declared outside the loop to reuse its storage, but cleared for every mesh because an index
  // has meaning only in that mesh's own table.
  std::vector<uint32_t> marked;
  for (const util::Mesh* mesh : geometry(p).mMeshes) {
    marked.clear();
    markTagSets(*mesh, component, marked);
    // Sorting brings equal indices together, which unique needs: 4, 2, 4 becomes 2, 4 and each set
    // is visited once. Many records usually share a set, so this saves repeated matching.
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    // Indices beyond the mesh's table are skipped, so the callback may index the table without a
    // check of its own.
    for (uint32_t n : marked)
      if (n < mesh->mTagSets.size() && each(mesh->mTagSets, n))
        return true;
  }
  return false;
}

/// geometry$tags: the distinct matching tags as texts, in code-unit order.
GC::StringArrayPtr tagTexts(Processor& p, const std::wstring* text, int32_t component) {
  const std::unique_ptr<util::TagQuery> query = tagQuery(p, text);
  // Collects across all meshes, so a tag that occurs in several sets or meshes is listed once. The
  // callback answers false throughout, as stopping early would lose tags.
  std::set<util::Tag> tags;
  forEachMarkedSet(p, component, [&](const util::TagSetTable& table, uint32_t n) {
    for (const util::Tag& tag : table[n])
      if (!query || util::tagMatchesQuery(tag, *query))
        tags.insert(tag);
    return false;
  });
  const TagNameTable& names = p.mDerivationContext->getAutoTags();
  std::vector<std::wstring> texts;
  texts.reserve(tags.size());
  for (const util::Tag& tag : tags)
    texts.push_back(names.toString(tag));
  // The set is ordered by tag, which need not be the order of the texts, so the texts are sorted
  // again.
  std::sort(texts.begin(), texts.end());
  return oneRow(std::move(texts));
}

/// geometry$hasTags: some marked set holds a matching tag (without a query:
/// some set is marked).
bool hasTags(Processor& p, const std::wstring* text, int32_t component) {
  const std::unique_ptr<util::TagQuery> query = tagQuery(p, text);
  // Stops at the first hit, so later meshes are not examined. Without a query the first index that
  // lies within its table is already a hit, whatever the set holds.
  return forEachMarkedSet(
      p, component, [&](const util::TagSetTable& table, uint32_t n) { return !query || table.matches(n, *query); });
}

// Overloads share a name and differ in their parameter list, which must agree with the argument
// indices the row reads. The short forms fill in defaults: uv set 0 for the bounds, any set for
// hasUVs, and all components for tags. Truth values go into mInt, counts and measures into mFloat,
// texts and arrays into mObject.
const KernelRow kGeometryRows[] = {
    VRD_ROW("geometry$area", "", r.mFloat = current(p).getGeometryArea()),
    VRD_ROW("geometry$volume", "", r.mFloat = geometryqueries::volume(current(p))),
    VRD_ROW("geometry$boundaryLength", "", r.mFloat = geometryqueries::boundaryLength(current(p))),
    VRD_ROW("geometry$height", "", r.mFloat = current(p).getGeometryHeight(worldFrame(p))),
    VRD_ROW("geometry$lowerheight", "", r.mFloat = geometryqueries::lowerHeight(current(p))),
    VRD_ROW("geometry$angle", "AngleSelector", r.mFloat = current(p).getGeometryAngle(a.i(0), worldFrame(p))),

    VRD_ROW("geometry$nVertices", "", r.mFloat = double(GeometryAssetProxy::countVertices(geometry(p)))),
    VRD_ROW("geometry$nFaces", "", r.mFloat = double(GeometryAssetProxy::countFaces(geometry(p)))),
    VRD_ROW("geometry$nEdges", "", r.mFloat = double(geometryqueries::countEdges(geometry(p)))),
    VRD_ROW("geometry$nHoles", "", r.mFloat = double(geometryqueries::countHoles(geometry(p)))),

    VRD_ROW("geometry$isPlanar", "float", r.mInt = geometryqueries::isPlanar(current(p), a.f(0))),
    VRD_ROW("geometry$isRectangular", "float", r.mInt = geometryqueries::isRectangular(current(p), a.f(0))),
    VRD_ROW("geometry$isClosedSurface", "", r.mInt = geometryqueries::isClosedSurface(geometry(p))),
    VRD_ROW("geometry$isConcave", "", r.mInt = geometryqueries::isConcave(geometry(p))),
    VRD_ROW("geometry$isInstanced", "", r.mInt = isInstanced(p)),

    VRD_ROW("geometry$uMin", "", r.mFloat = uvBound(p, 0.0, U, LOWER)),
    VRD_ROW("geometry$uMin", "float", r.mFloat = uvBound(p, a.f(0), U, LOWER)),
    VRD_ROW("geometry$uMax", "", r.mFloat = uvBound(p, 0.0, U, UPPER)),
    VRD_ROW("geometry$uMax", "float", r.mFloat = uvBound(p, a.f(0), U, UPPER)),
    VRD_ROW("geometry$vMin", "", r.mFloat = uvBound(p, 0.0, V, LOWER)),
    VRD_ROW("geometry$vMin", "float", r.mFloat = uvBound(p, a.f(0), V, LOWER)),
    VRD_ROW("geometry$vMax", "", r.mFloat = uvBound(p, 0.0, V, UPPER)),
    VRD_ROW("geometry$vMax", "float", r.mFloat = uvBound(p, a.f(0), V, UPPER)),
    VRD_ROW("geometry$du", "float,SurfaceParameterization", r.mFloat = uvExtent(p, a.f(0), a.i(1), U)),
    VRD_ROW("geometry$dv", "float,SurfaceParameterization", r.mFloat = uvExtent(p, a.f(0), a.i(1), V)),
    VRD_ROW("geometry$hasUVs", "", r.mInt = geometryqueries::hasUVs(geometry(p), geometryqueries::kAnyUVSet)),
    VRD_ROW("geometry$hasUVs", "float", r.mInt = hasUVsIn(p, a.f(0))),

    VRD_ROW("geometry$groups", "", r.mObject = oneRow(geometryqueries::groupNames(geometry(p)))),
    VRD_ROW("geometry$materials", "", r.mObject = oneRow(geometryqueries::materialNames(geometry(p)))),

    VRD_ROW("geometry$tags", "", r.mObject = tagTexts(p, nullptr, TAGS_OF_ALL)),
    VRD_ROW("geometry$tags", "string", r.mObject = tagTexts(p, a.as<std::wstring>(0).get(), TAGS_OF_ALL)),
    VRD_ROW("geometry$tags", "string,TagQueryComponentSelector",
            r.mObject = tagTexts(p, a.as<std::wstring>(0).get(), a.i(1))),
    VRD_ROW("geometry$hasTags", "", r.mInt = hasTags(p, nullptr, TAGS_OF_ALL)),
    VRD_ROW("geometry$hasTags", "string", r.mInt = hasTags(p, a.as<std::wstring>(0).get(), TAGS_OF_ALL)),
    VRD_ROW("geometry$hasTags", "string,TagQueryComponentSelector",
            r.mInt = hasTags(p, a.as<std::wstring>(0).get(), a.i(1))),

    VRD_ROW("getTreeKey", "", r.mObject = treeKey(p)),
    VRD_ROW("getMaterial", "MaterialSelector,MaterialMode", r.mObject = materialTexts(p, a.i(0), a.i(1))),
    VRD_ROW("readMaterial", "string", r.mObject = materialFileTexts(p, *a.as<std::wstring>(0))),
};

} // namespace

// The one function here visible outside; it enters the table's rows into the shared handler array,
// which the caller owns.
void installGeometryRows(std::array<BuiltinHandler, kBuiltinCount>& rows) {
  installRowTable(rows, kGeometryRows);
}
