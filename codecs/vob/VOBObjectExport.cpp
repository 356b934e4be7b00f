//===- codecs/vob/VOBObjectExport.cpp - One ".vob" file per export --------===//
#include "codecs/common/EncoderUtils.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/vob/VOBEncoder.h"
#include "codecs/vob/VOBEncoderState.h"
#include "codecs/vob/VOBExportMutex.h"
#include "codecs/vob/vxp/FunctionTable.h"

#include "util/PathContainment.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/LogLevel.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrd/Status.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace vob {

namespace {

using Flags = vrdx::EncodePreparator::PreparationFlags;
using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

/// The name preparator's entity kind of node names.
constexpr uint32_t NODE_ENTITY_KIND = 3;

/// Frees every layer object when the export leaves, by return or by
/// exception, so that nothing of a failed file reaches the next one.
class FreeAllOnExit {
public:
  explicit FreeAllOnExit(const vxp::FunctionTable& vxp) : mVxp(vxp) {}
  // A copy would free all layer objects a second time, and possibly while the export still uses
  // them.
  FreeAllOnExit(const FreeAllOnExit&) = delete;
  FreeAllOnExit& operator=(const FreeAllOnExit&) = delete;
  ~FreeAllOnExit() { mVxp.VXPFreeAll(); }

private:
  const vxp::FunctionTable& mVxp;
};

// Hands over the address of s.appliedOffset, so exportObject has to compute the offset before it
// calls this.
Flags preparationFlags(const VOBEncoderState& s) {
  Flags flags;
  // Instancing is off because exportObject reads no transformation from the instances and writes
  // the vertices as they come. Merging by material is chosen for PER_MATERIAL only; otherwise the
  // meshes stay separate.
  flags.instancing(false)
      .meshMerging(s.meshGranularity == choice::PER_MATERIAL ? vrdx::MeshMerging::BY_MATERIAL : vrdx::MeshMerging::NONE)
      .createTextureAtlases(s.createTextureAtlases)
      .maxAtlasDim(s.maxAtlasDim)
      .atlasAddWrapBorder(s.atlasAddWrapBorder)
      .triangulate(true)
      .offset(s.appliedOffset.data())
      .processVertexNormals(static_cast<vrdx::VertexNormalProcessor::Action>(s.vertexNormals))
      .mergeVertices(s.mergeVertices)
      .mergeToleranceVertices(static_cast<float>(s.vertexPrecision))
      .cleanupVertexNormals(s.mergeNormals)
      .mergeToleranceNormals(static_cast<float>(s.normalPrecision))
      .cleanupUVs(s.mergeTexcoords)
      .mergeToleranceUVs(static_cast<float>(s.texcoordPrecision));
  // Normals and uv set 0 indexed like the vertices: writeMesh relies on it.
  flags.indexSharing(s.textureCoordinates != choice::UVS_NONE
                         ? static_cast<Flags::IndexSharing>(Flags::SHARE_NORMAL_INDICES | Flags::SHARE_UV_INDICES)
                         : Flags::SHARE_NORMAL_INDICES);
  return flags;
}

// Point and line meshes are not triangulated; the file holds triangles only.
uint32_t countTriangles(const vrdx::Mesh& mesh) {
  // Uses the same test as convertMesh, so a mesh that gives 0 here would also be written without
  // any face.
  uint32_t triangles = 0;
  for (uint32_t corners : mesh.getFaceVertexCounts())
    triangles += corners == 3 ? 1 : 0;
  return triangles;
}

void setStrings(vrd::AttributeMapBuilder& builder, const std::wstring& key, const std::vector<std::wstring>& values) {
  // The pointers refer into the strings of values, which must stay unchanged until the builder has
  // been called.
  std::vector<const wchar_t*> pointers;
  pointers.reserve(values.size());
  for (const std::wstring& value : values)
    pointers.push_back(value.c_str());
  (void)builder.setStringArray(key.c_str(), pointers.data(), pointers.size());
}

// The error code keeps the check from throwing. Only a clear "not found" counts as free: if the
// path cannot be examined, for example for lack of permission, the answer is true and exportObject
// skips the write.
bool anythingAt(const std::filesystem::path& path) {
  std::error_code error;
  // A dangling link counts: writing would follow it.
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

} // namespace

// Sends one record for the meshes and one for the materials, then empties the lists behind them so
// that the next file starts from zero. One builder serves both, as creating each map also resets
// it; that lets the key "Name" be used twice.
void VOBEncoder::writeStatistics(VOBEncoderState& s) const {
  vrd::SimpleOutputCallbacks& callbacks = common::toSimpleOutputCallbacks(getCallbacks());
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  int32_t totalPolygons = 0;
  for (int32_t count : s.meshPolygonCounts)
    totalPolygons += count;
  (void)builder->setInt(L"Total Polygons", totalPolygons);
  (void)builder->setInt(L"Total Meshes", static_cast<int32_t>(s.meshNames.size()));
  setStrings(*builder, L"Name", s.meshNames);
  (void)builder->setIntArray(L"Polygons", s.meshPolygonCounts.data(), s.meshPolygonCounts.size());
  setStrings(*builder, L"Material", s.meshMaterialNames);
  // Copied into a vector because logStats takes a pointer and a count.
  const std::vector<uint64_t> indices(s.pendingInitialShapes.begin(), s.pendingInitialShapes.end());
  {
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMapAndReset());
    (void)callbacks.logStats(0, indices.empty() ? nullptr : indices.data(), indices.size(), vrd::CT_GEOMETRY,
                             map.get());
  }
  // Cleared together, since entry i of each list describes the same mesh.
  s.meshNames.clear();
  s.meshPolygonCounts.clear();
  s.meshMaterialNames.clear();

  (void)builder->setInt(L"Total Materials", static_cast<int32_t>(s.materialNames.size()));
  setStrings(*builder, L"Name", s.materialNames);
  // Each texture position becomes one column, Texture_0, Texture_1 and so on.
  for (size_t position = 0; position < s.textureNamesByPosition.size(); ++position) {
    std::vector<std::wstring> row = s.textureNamesByPosition[position];
    // Pads the column so that entry i belongs to material i. With three materials, a row holding
    // one name gets two empty ones behind it.
    row.resize(s.materialNames.size());
    setStrings(*builder, L"Texture_" + std::to_wstring(position), row);
  }
  {
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMapAndReset());
    (void)callbacks.logStats(0, nullptr, 0, vrd::CT_MATERIAL, map.get());
  }
  // This also sets the position that writeMaterial takes from the list's size back to 0.
  s.materialNames.clear();
  s.textureNamesByPosition.clear();
}

// Writes the pending shapes as one file: prepare the geometry, build the layer objects under the
// export lock, report statistics, then write. Materials are entered before meshes because the
// meshes refer to them by index. An exception leaves pendingInitialShapes and fileIndex as they
// were.
void VOBEncoder::exportObject(VOBEncoderState& s, const wchar_t* initialShapeName) {
  // A global offset of 10 and a local point of 4 give 6 on that axis. It must be set before
  // preparationFlags reads it below.
  for (size_t i = 0; i < 3; ++i)
    s.appliedOffset[i] = s.globalOffset[i] - s.localOffsetPoint[i];
  vrd::SimpleOutputCallbacks* logCallbacks = s.writeLog ? &common::toSimpleOutputCallbacks(getCallbacks()) : nullptr;

  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  // Preparation runs before the lock is taken, so other exports need not wait for it.
  s.encodePreparator->fetchFinalizedInstances(instances, preparationFlags(s), logCallbacks);
  // A failed export is not retried by finish.
  s.nothingPending = true;

  const vxp::FunctionTable& vxp = vxp::builtinFunctionTable();
  {
    // VXPFreeAll does not distinguish between exports, so two running at once would free each
    // other's objects.
    const std::lock_guard<std::mutex> lock(vobExportMutex());
    // Declared after the lock and therefore destroyed before it, so the objects are freed while
    // the lock is still held.
    const FreeAllOnExit freeAll(vxp);
    // Needed although both are cleared at the end as well, because an export that threw did not
    // get that far.
    s.materialTable.clear();
    s.fileMaterials.clear();

    const vxp::Handle object = vxp.VXPObjectCreateUTF16(s.baseName.c_str());
    vxp.VXPSetInternalUnitToMetersFactor(1.0f);
    vxp.VXPKeepYZAtImport(true);

    // Gives each distinct material one index, which is its place in fileMaterials and also the
    // order in which it is added to the object. These must stay in step, since sub-meshes refer to
    // materials by that number.
    auto enterMaterial = [&](const std::shared_ptr<vrdx::Material>& material) {
      if (s.materialTable.count(material) != 0)
        return;
      // The size is read before the push, so the first material gets 0.
      s.materialTable.emplace(material, static_cast<int32_t>(s.fileMaterials.size()));
      s.fileMaterials.push_back(material);
      vxp.VXPObjectAddMaterial(object, writeMaterial(s, material));
    };
    if (s.includeMaterials) {
      // Enters the materials of all instances, including those whose meshes are left out below for
      // having no triangles.
      for (const auto& instance : instances)
        for (const std::shared_ptr<vrdx::Material>& material : instance.getMaterials())
          enterMaterial(material);
    } else {
      // Without materials the file still gets one default material, at the index 0 that the mesh
      // loop falls back to.
      enterMaterial(vrdx::MaterialBuilder().createSharedAndReset());
    }

    // New for each file, so node names are unique within one file and may recur in the next.
    const vrdx::NamePreparator::NamespaceInfoPtr nodeNamespace = s.namePreparator.newNamespace();
    for (const auto& instance : instances) {
      const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes = instance.getGeometry()->getMeshes();
      const std::vector<std::shared_ptr<vrdx::Material>>& materials = instance.getMaterials();
      for (size_t m = 0; m < meshes.size(); ++m) {
        const vrdx::Mesh& mesh = *meshes[m];
        // Such a mesh gets neither a node nor an entry in the statistics.
        if (countTriangles(mesh) == 0)
          continue;
        // Mesh m belongs to material m. A mesh beyond the end of the material list has none and
        // uses index 0.
        const std::shared_ptr<vrdx::Material>& material = m < materials.size() ? materials[m] : nullptr;
        int32_t materialIndex = 0;
        if (s.includeMaterials && material != nullptr)
          materialIndex = s.materialTable.at(material);
        const vxp::Handle vobMesh = writeMesh(s, mesh, materialIndex);
        // With PER_MATERIAL the node is named after its material even when materials are not
        // included in the file. The statistics keep the mesh's own name in either case.
        std::wstring nodeName =
            s.meshGranularity == choice::PER_MATERIAL && material != nullptr ? material->name() : mesh.getName();
        s.namePreparator.legalizeAndUniquify(nodeName, NODE_ENTITY_KIND, nodeNamespace);
        const vxp::Handle node = vxp.VXPNodeCreateUTF16(nodeName.c_str());
        vxp.VXPNodeSetMesh(node, vobMesh);
        vxp.VXPNodeAddChild(object, node);
      }
    }

    // Has to come before pendingInitialShapes is cleared, because the mesh record lists those
    // shapes. It is sent before the write, so it does not tell whether the file was written.
    if (s.writeLog)
      writeStatistics(s);

    const std::wstring fileName =
        common::createFileName(s.baseName, L".vob", s.fileGranularity, s.memoryBudget,
                               static_cast<uint32_t>(s.fileIndex), initialShapeName, s.namePreparator, s.fileNamespace);
    // An empty result is treated like a file that cannot be opened: it is logged and ends the
    // export.
    const std::optional<std::filesystem::path> path = util::joinContained(s.outputPath, fileName);
    if (!path) {
      ErrorLog("Encoder '%s' : failed to open file/block '%s'.") % getID() % fileName;
      throw vrdx::StatusException(vrd::STATUS_COULD_NOT_OPEN_FILE);
    }
    // Skipping is not a failure. It only logs a warning, and the steps after it run as they do for
    // a written file.
    if (s.skipExistingFiles && anythingAt(*path)) {
      vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
          "Encoder '%s' : must not override, skipping write operation of '%s'.") %
          getID() % fileName;
    } else if (!vxp.VXPWrite(path->u8string().c_str(), object)) {
      ErrorLog("VOB encoder: could not write file: %s") % util::toUTF16FromUTF8(path->u8string());
      throw vrdx::StatusException(vrd::STATUS_FILE_WRITE_FAILED);
    }
    // Reached after a write or a skip but not after an exception. The index goes up in both cases,
    // so a skipped file uses up its number too.
    s.pendingInitialShapes.clear();
    ++s.fileIndex;
    s.materialTable.clear();
    s.fileMaterials.clear();
  }
  // The finalized instances are released after the lock.
}

} // namespace vob
