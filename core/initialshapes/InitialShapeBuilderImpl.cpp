//===- core/initialshapes/InitialShapeBuilderImpl.cpp - Initial shape builder ===//
#include "core/initialshapes/InitialShapeBuilderImpl.h"

#include "core/assets/BuiltinAssets.h"
#include "core/attributes/AttributableBuilderImpl.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"

#include "util/HoleListNormalization.h"
#include "vrd/AttributeMap.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFwd.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"

#include <stdexcept>
#include <vector>

namespace vrd {

// Turns geometry, texture and attribute calls into finished initial shapes. The stage calls all
// pass through beginStage, which starts one shared mesh builder and records in mStages what was
// done; resolveGeometry discards that mesh and stores a ready geometry instead. The attribute
// calls fill mShape on their own, so they may come before or after the geometry. Both creates need
// a shape and a geometry source, join them in createInitialShapeInternal, and differ in whether
// the builder is emptied. Exceptions in the set, resolve and create calls are caught and come back
// as a status.
InitialShapeBuilder* InitialShapeBuilder::create(Status* stat) {
  try {
    InitialShapeBuilder* builder = new InitialShapeBuilderImpl();
    if (stat != nullptr)
      *stat = STATUS_OK;
    return builder;
  } catch (...) {
    statusFromCurrentException("vrd::InitialShapeBuilder::create", stat);
    return nullptr;
  }
}

namespace {

using vrdx::LogFormatter;
using vrdx::LogFwd;

constexpr uint32_t kHoleGroupEnd = 0xFFFFFFFFu;

// The builder reads exactly as many entries as the face counts ask, so a
// caller's array that is shorter than that (or null with a non-zero count)
// would be read beyond its end: such calls are refused before anything changes.
Status refuse(const char* operation, const char* what) {
  LogFwd<1, LOG_ERROR, LogFormatter>("%1%: %2%") % operation % what;
  return STATUS_ILLEGAL_VALUE;
}

// Whether \p count entries are readable at \p array.
bool readable(const void* array, size_t count) {
  return array != nullptr || count == 0;
}

// The number of entries the face counts ask for; the counts must be readable.
uint64_t askedEntries(const uint32_t* faceCounts, size_t faceCountsCount) {
  // Summing in 64 bits keeps the check against the given count exact: two faces asking for
  // 0x80000000 entries each give 0x100000000, where a 32-bit sum would wrap to 0 and pass.
  uint64_t sum = 0;
  for (size_t i = 0; i < faceCountsCount; ++i)
    sum += faceCounts[i];
  return sum;
}

} // namespace

InitialShapeBuilderImpl::InitialShapeBuilderImpl() = default;

// Defined here and not in the header, where vrdx::MeshBuilder is only forward declared: the
// unique_ptr members can delete it only where the type is complete.
InitialShapeBuilderImpl::~InitialShapeBuilderImpl() = default;

char* InitialShapeBuilderImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  copyToStringBuffer("<InitialShapeBuilder>\n</InitialShapeBuilder>", result, resultSize, nullptr);
  if (stat != nullptr)
    *stat = STATUS_OK;
  return result;
}

// Marks the stage before its data is written, so a repeat is refused with
// STATUS_GEOMETRY_ALREADY_SET until the mesh is dropped, also after a plain create, which leaves
// mStages set. A refusal leaves the mesh alone and the callers just return it; an exception
// reaches their catch block, which drops the mesh.
Status InitialShapeBuilderImpl::beginStage(size_t stage, size_t faceCount) {
  // Ten uv sets fit: set 9 becomes stage 2 + 9 = 11, the last one, while set 10 becomes 12 and
  // throws. setUVs catches that and drops the whole mesh.
  if (stage >= kStageCount)
    throw std::out_of_range("InitialShapeBuilderImpl: uv set out of range");
  if (mStages.test(stage))
    return STATUS_GEOMETRY_ALREADY_SET;
  // No stage done means a new mesh. All faces are added up front, so that the stages can come in
  // any order and address faces by index. Clearing the resolved geometry and the old warnings here
  // makes the latest source win.
  if (mStages.none()) {
    dropMesh();
    mMesh = mSpareMesh ? std::move(mSpareMesh) : std::make_unique<vrdx::MeshBuilder>();
    for (size_t i = 0; i < faceCount; ++i)
      mMesh->addFace();
    mFaceCount = faceCount;
    mWarnings.clear();
    mResolvedGeometry.reset();
  } else if (faceCount != mFaceCount) {
    LogFwd<1, LOG_ERROR, LogFormatter>("faceCounts value %1% does not match existing value of %2%") % faceCount %
        mFaceCount;
    return STATUS_ILLEGAL_VALUE;
  }
  mStages.set(stage);
  return STATUS_OK;
}

// Resetting before the move matters: beginStage takes the spare as it is and adds faces to it, so
// leftovers would end up in the next mesh.
void InitialShapeBuilderImpl::dropMesh() {
  if (!mMesh)
    return;
  mMesh->reset();
  mSpareMesh = std::move(mMesh);
}

// Also what the stage calls run when they throw. Unlike dropAll it keeps the resolved geometry and
// the warnings, so a create can still use a resolved geometry afterwards.
void InitialShapeBuilderImpl::clearGeometry() {
  dropMesh();
  mFaceCount = 0;
  mStages.reset();
}

void InitialShapeBuilderImpl::dropAll(bool shapeToo) {
  clearGeometry();
  mWarnings.clear();
  mResolvedGeometry.reset();
  if (shapeToo)
    mShape.reset();
}

// A non-null mShape is how the creates know that an attribute call was made. make_unique does not
// work here: the constructor is private and the pointer has its own deleter.
InitialShapeImpl& InitialShapeBuilderImpl::shapeUnderConstruction() {
  if (!mShape)
    mShape.reset(new InitialShapeImpl());
  return *mShape;
}

Status InitialShapeBuilderImpl::setGeometry(const double* vertexCoords, size_t vertexCoordsCount,
                                            const uint32_t* indices, size_t indicesCount, const uint32_t* faceCounts,
                                            size_t faceCountsCount, const uint32_t* holes, size_t holesCount) {
  static const char* const kContext = "InitialShapeBuilderImpl::setGeometry";
  try {
    // Holes are not checked here: a null holes array with a count only gives a warning further
    // down, and the geometry is still built.
    if (!readable(vertexCoords, vertexCoordsCount) || !readable(indices, indicesCount) ||
        !readable(faceCounts, faceCountsCount))
      return refuse(kContext, "null array with a non-zero count.");
    // Surplus indices are accepted and ignored; too few are refused. Face counts 3 and 4 need 7
    // indices, so 8 pass and 6 do not.
    if (askedEntries(faceCounts, faceCountsCount) > indicesCount)
      return refuse(kContext, "the face counts ask for more indices than given.");

    const Status begun = beginStage(kGeometryStage, faceCountsCount);
    if (begun != STATUS_OK)
      return begun;

    if (vertexCoordsCount != 0)
      mMesh->addVertexCoords(vertexCoords, vertexCoordsCount);
    // Each face's indices in one copy: the geometry stage runs once per mesh,
    // so the faces hold none yet.
    const uint32_t* next = indices;
    for (size_t face = 0; face < faceCountsCount; ++face) {
      mScratchIndices.assign(next, next + faceCounts[face]);
      mMesh->setFaceVertexIndices(static_cast<uint32_t>(face), mScratchIndices);
      next += faceCounts[face];
    }

    if (holesCount != 0) {
      if (holes == nullptr) {
        mWarnings += L"initial shape creation: invalid holes pointer, ignoring holes.\n";
      } else {
        util::IndexList normalized;
        normalizeHolesArray(holes, holesCount, faceCountsCount, normalized);
        if (normalized.size() < holesCount)
          mWarnings += L"initial shape creation: invalid holes structure, ignoring some holes.\n";
        // The first index of a group is the outer face and the rest are its holes. Example with E
        // for the group end: 0, 2, 3, E, 5, 6 calls addFaceHoleIndex with (0, 2), (0, 3) and (5,
        // 6). A group with one index adds nothing.
        bool groupStart = true;
        uint32_t outer = 0;
        for (const uint32_t index : normalized) {
          if (index == kHoleGroupEnd)
            groupStart = true;
          else if (groupStart)
            outer = index, groupStart = false;
          else
            mMesh->addFaceHoleIndex(outer, index);
        }
      }
    }
    return STATUS_OK;
  } catch (...) {
    clearGeometry();
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

Status InitialShapeBuilderImpl::setUVs(const double* uvCoords, size_t uvCoordsCount, const uint32_t* uvIndices,
                                       size_t uvIndicesCount, const uint32_t* faceCounts, size_t faceCountsCount,
                                       uint32_t uvSet) {
  static const char* const kContext = "InitialShapeBuilderImpl::setUVs";
  try {
    if (!readable(uvCoords, uvCoordsCount) || !readable(uvIndices, uvIndicesCount) ||
        !readable(faceCounts, faceCountsCount))
      return refuse(kContext, "null array with a non-zero count.");
    // A null index array with count 0 is allowed: the coordinates are then stored and the faces
    // get no uv indices.
    if (uvIndices != nullptr && askedEntries(faceCounts, faceCountsCount) > uvIndicesCount)
      return refuse(kContext, "the face counts ask for more uv indices than given.");

    const Status begun = beginStage(kFirstUVStage + static_cast<size_t>(uvSet), faceCountsCount);
    if (begun != STATUS_OK)
      return begun;

    if (uvCoords != nullptr && uvCoordsCount != 0)
      mMesh->addUVCoords(uvSet, uvCoords, uvCoordsCount);
    if (uvIndices != nullptr) {
      size_t next = 0;
      for (size_t face = 0; face < faceCountsCount; ++face)
        for (uint32_t k = 0; k < faceCounts[face]; ++k)
          mMesh->addFaceUVIndex(static_cast<uint32_t>(face), uvSet, uvIndices[next++]);
    }
    return STATUS_OK;
  } catch (...) {
    clearGeometry();
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

Status InitialShapeBuilderImpl::resolveTextures(const wchar_t* const* textures, size_t texturesCount,
                                                const uint32_t* faceTextureIndices, size_t faceCount,
                                                const ResolveMap* resolveMap, Cache* cache) {
  static const char* const kContext = "InitialShapeBuilderImpl::resolveTextures";
  try {
    const Status begun = beginStage(kTexturesStage, faceCount);
    if (begun != STATUS_OK)
      return begun;
    // The stage stays marked from here on, also when the call is refused.
    if (textures == nullptr || texturesCount == 0)
      return STATUS_ILLEGAL_VALUE;

    const auto* extMap = dynamic_cast<const vrdx::ResolveMap*>(resolveMap);
    static const std::wstring kDiffuseMap = L"diffuseMap";
    vrdx::MaterialBuilder material;
    for (size_t i = 0; i < texturesCount; ++i) {
      const wchar_t* key = textures[i];
      // A null or empty key still yields a material, only without a texture, so that material
      // numbers match positions in the array: for textures a, null, b a face index of 2 means b.
      if (key != nullptr && *key != L'\0') {
        // A texture that fails to resolve does not fail the call: the built-in one takes its place
        // and a warning records the swap. An exception from the fallback itself reaches the outer
        // catch block and drops the mesh.
        try {
          const std::shared_ptr<vrdx::Texture> texture = vrdx::DataBackend::resolveTexture(cache, key, extMap, nullptr);
          material.setTextureArrayItem(kDiffuseMap, 0, texture, key);
        } catch (...) {
          const std::shared_ptr<vrdx::URI> fallback = vrdx::BuiltinAssets::getUnknownTextureURI();
          material.setTextureArrayItem(kDiffuseMap, 0, vrdx::BuiltinAssets::getBuiltinTexture(fallback),
                                       fallback->wstring());
          mWarnings += L"initial shape creation: resolving texture '";
          mWarnings += key;
          mWarnings += L"' failed, using '";
          mWarnings += fallback->wstring();
          mWarnings += L"'";
        }
      }
      mMesh->addMaterial(material.createSharedAndReset());
    }
    if (faceCount != 0)
      for (size_t face = 0; face < faceCount; ++face)
        mMesh->setFaceMaterialIndex(static_cast<uint32_t>(face),
                                    faceTextureIndices != nullptr ? faceTextureIndices[face] : 0);
    return STATUS_OK;
  } catch (...) {
    clearGeometry();
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

Status InitialShapeBuilderImpl::resolveGeometry(const wchar_t* key, const ResolveMap* resolveMap, Cache* cache) {
  static const char* const kContext = "InitialShapeBuilderImpl::resolveGeometry";
  try {
    // Dropped before the key is checked, so a refused or failing call also loses the former mesh,
    // warnings and resolved geometry. The attributes stay.
    dropAll(false);
    if (key == nullptr)
      return refuse(kContext, "key must be non-null.");
    mResolvedGeometry =
        vrdx::DataBackend::resolveGeometry(cache, key, dynamic_cast<const vrdx::ResolveMap*>(resolveMap), &mWarnings);

    // An illegal geometry stays stored on purpose: a later create uses it.
    const char* problem = nullptr;
    // Only the first mesh is examined, and the order of the tests matters: front() needs a mesh,
    // and getFaceVertexCount(0) needs a face.
    const auto& meshes = mResolvedGeometry->getMeshes();
    if (meshes.empty())
      problem = "Geometry '%s': no meshes found.";
    else if (meshes.front()->getFaceCount() == 0)
      problem = "Geometry '%s': no faces found.";
    else if (meshes.front()->getVertexCoords().empty())
      problem = "Geometry '%s': no vertices found.";
    else if (meshes.front()->getFaceVertexCount(0) == 0)
      problem = "Geometry '%s': no indices found.";
    if (problem != nullptr) {
      LogFwd<1, LOG_ERROR, LogFormatter>(problem) % key;
      return STATUS_ILLEGAL_GEOMETRY;
    }
    return STATUS_OK;
  } catch (...) {
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

Status InitialShapeBuilderImpl::setAttributes(const wchar_t* ruleFile, const wchar_t* startRule, int32_t randomSeed,
                                              const wchar_t* name, const AttributeMap* attributes,
                                              const ResolveMap* resolveMap) {
  static const char* const kContext = "InitialShapeBuilderImpl::setAttributes";
  try {
    if (attributes == nullptr) {
      LogFwd<1, LOG_ERROR, LogFormatter>("attributes must be non-null.");
      return STATUS_ILLEGAL_VALUE;
    }
    if (ruleFile == nullptr || startRule == nullptr || name == nullptr)
      return refuse(kContext, "rule file, start rule and name must be non-null.");
    InitialShapeImpl& shape = shapeUnderConstruction();
    shape.mRuleFile = ruleFile;
    shape.mStartRule = startRule;
    shape.mRandomSeed = randomSeed;
    shape.mName = name;
    shape.setResolveMap(resolveMap);
    // Only the pointer is stored, so the caller's map, like the resolve map, has to live as long
    // as the shapes that use it. Attributes resolved earlier are destroyed here: the later of
    // setAttributes and resolveAttributes wins.
    shape.setGivenAttributes(attributes);
    return STATUS_OK;
  } catch (...) {
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

Status InitialShapeBuilderImpl::resolveAttributes(const wchar_t* key, const ResolveMap* resolveMap, Cache* cache) {
  static const char* const kContext = "InitialShapeBuilderImpl::resolveAttributes";
  try {
    if (key == nullptr)
      return refuse(kContext, "key must be non-null.");
    InitialShapeImpl& shape = shapeUnderConstruction();
    const std::shared_ptr<vrdx::Geometry> geometry =
        vrdx::DataBackend::resolveGeometry(cache, key, dynamic_cast<const vrdx::ResolveMap*>(resolveMap), &mWarnings);
    static const std::vector<std::wstring> kStripped = {L"/fields/"};
    static const std::vector<std::wstring> kDropped = {L"/georef/", L"/scale/"};
    shape.setResolvedAttributes(AttributableBuilderImpl::createAttributeMapFrom(*geometry, kStripped, kDropped));
    return STATUS_OK;
  } catch (...) {
    return statusAndMessageFromCurrentException(kContext, nullptr, nullptr);
  }
}

const InitialShape* InitialShapeBuilderImpl::createInitialShapeAndReset(Status* stat) {
  return createInitialShapeInternal(true, stat);
}

const InitialShape* InitialShapeBuilderImpl::createInitialShape(Status* stat) {
  return createInitialShapeInternal(false, stat);
}

// Attributes are checked before geometry, so with neither present the answer is
// STATUS_ATTRIBUTES_NOT_SET. With reset the builder ends without geometry and attributes on every
// path, success or not, while a plain create that lacks one of them changes nothing and can be
// repeated once it is supplied.
const InitialShape* InitialShapeBuilderImpl::createInitialShapeInternal(bool reset, Status* stat) {
  auto answer = [stat](Status status) {
    if (stat != nullptr)
      *stat = status;
  };
  if (!mShape) {
    if (reset)
      dropAll(false);
    answer(STATUS_ATTRIBUTES_NOT_SET);
    return nullptr;
  }
  if (!mMesh && !mResolvedGeometry) {
    if (reset)
      dropAll(true);
    answer(STATUS_GEOMETRY_NOT_SET);
    return nullptr;
  }
  try {
    if (!mMesh) {
      mShape->mGeometry = mResolvedGeometry;
    } else {
      mMesh->setName(mShape->mName);
      if (!mStages.test(kTexturesStage)) {
        // The plain create keeps the mesh: a second one must not add a
        // second default material.
        mMesh->resetMaterials();
        if (!mDefaultMaterial)
          mDefaultMaterial = vrdx::MaterialBuilder().createSharedAndReset();
        mMesh->addMaterial(mDefaultMaterial);
        for (size_t face = 0; face < mFaceCount; ++face)
          mMesh->setFaceMaterialIndex(static_cast<uint32_t>(face), 0);
      }
      const std::shared_ptr<vrdx::Mesh> mesh =
          reset ? mMesh->createSharedAndReset(&mWarnings) : mMesh->createShared(&mWarnings);
      vrdx::GeometryBuilder geometry;
      geometry.addMesh(mesh);
      mShape->mGeometry = geometry.createSharedAndReset(&mWarnings);
    }
    // Copied last, since the mesh and geometry builders above are handed mWarnings to write to.
    mShape->mGeometryWarnings = mWarnings;

    if (reset) {
      // Released before dropAll(true), which would otherwise destroy the very shape being
      // returned. Ownership passes to the caller.
      const InitialShape* shape = mShape.release();
      dropAll(true);
      answer(STATUS_OK);
      return shape;
    }
    // The caller gets a copy, so later calls on the builder change mShape without touching shapes
    // already handed out.
    const InitialShape* copy = new InitialShapeImpl(*mShape);
    answer(STATUS_OK);
    return copy;
  } catch (...) {
    // After a failed plain create the attributes and a resolved geometry remain, but a mesh has to
    // be set anew.
    if (reset)
      dropAll(true);
    else
      clearGeometry();
    statusAndMessageFromCurrentException("InitialShapeBuilderImpl::createInitialShapeInternal", nullptr, nullptr);
    answer(STATUS_ILLEGAL_GEOMETRY);
    return nullptr;
  }
}

} // namespace vrd
