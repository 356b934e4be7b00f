//===- codecs/alembic/MeshWriting.cpp - Points, meshes and their groups ---===//
#include "codecs/alembic/AlembicEncoderContext.h"

#include "codecs/alembic/ChildBounds.h"
#include "codecs/alembic/PropertySets.h"
#include "codecs/alembic/abcio/Schemas.h"
#include "codecs/common/EncoderUtils.h"
#include "util/StringConversion.h"
#include "vrd/InitialShape.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Reports.h"
#include "vrdx/StatusException.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <unordered_map>

namespace alembic {

namespace {

using Instance = vrdx::EncodePreparator::FinalizedInstance;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using ReportsPtr = std::shared_ptr<vrdx::Reports>;

std::function<void()>& writeHook() {
  static std::function<void()> hook;
  return hook;
}

/// The one reports object of every instance without reports, so that they
/// share one mesh group per material.
const ReportsPtr& noReports() {
  static const ReportsPtr empty = std::make_shared<vrdx::Reports>();
  return empty;
}

struct PointGroup {
  MeshList meshes;
  std::vector<ReportsPtr> reports;
  std::string name;
};

struct MeshGroup {
  MeshList meshes;
  std::string name;
};

/// The groups of one material by reports object (identity), in the order
/// they were first met.
struct ReportsGroups {
  std::vector<std::pair<ReportsPtr, MeshGroup>> groups;
  std::unordered_map<const vrdx::Reports*, std::size_t> index;

  MeshGroup& find(const ReportsPtr& reports) {
    const auto [position, added] = index.try_emplace(reports.get(), groups.size());
    if (added)
      groups.emplace_back(reports, MeshGroup());
    return groups[position->second].second;
  }
};

using MeshGroupTable = std::map<MaterialPtr, ReportsGroups, ContentOrder>;

enum class MeshKind { None, Points, Polygons };

MeshKind kindOf(const vrdx::Mesh& mesh) {
  if (mesh.getFaceCount() == 0)
    return MeshKind::None;
  const std::uint32_t corners = mesh.getFaceVertexCount(0);
  return corners == 0 ? MeshKind::None : corners == 1 ? MeshKind::Points : MeshKind::Polygons;
}

std::array<double, 6> corners(const vrdx::BoundingBox& bounds) {
  const auto& min = bounds.getMin();
  const auto& max = bounds.getMax();
  return {min[0], min[1], min[2], max[0], max[1], max[2]};
}

} // namespace

void AlembicEncoderContext::setWriteHook(std::function<void()> hook) {
  writeHook() = std::move(hook);
}

std::string AlembicEncoderContext::uvSetName(int set) {
  if (set == 0)
    return "uv";
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, set).ptr;
  return "uv" + std::string(digits, end);
}

void AlembicEncoderContext::writePoints(abcio::OPointsSchema& schema, const MeshList& meshes) {
  vrdx::BoundingBox bounds;
  std::size_t count = 0;
  for (const auto& mesh : meshes)
    count += mesh->getFaceCount();
  std::vector<float> positions;
  std::vector<std::uint64_t> ids;
  positions.reserve(count * 3);
  ids.reserve(count);
  for (const auto& mesh : meshes) {
    bounds.add(mesh->getBoundingBox());
    const std::vector<double>& coords = mesh->getVertexCoords();
    for (std::uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      // Later faces of a point mesh may have more corners; each gives its
      // first. A face without corners gives no point.
      if (mesh->getFaceVertexCount(f) == 0)
        continue;
      const std::size_t v = 3 * static_cast<std::size_t>(mesh->getFaceVertexIndices(f)[0]);
      positions.push_back(static_cast<float>(coords[v]));
      positions.push_back(static_cast<float>(coords[v + 1]));
      positions.push_back(static_cast<float>(coords[v + 2]));
      ids.push_back(ids.size());
    }
  }
  abcio::OPointsSchema::Sample sample;
  sample.positions = positions.data();
  sample.positionCount = positions.size() / 3;
  sample.ids = ids.data();
  sample.idCount = ids.size();
  sample.selfBounds = corners(bounds);
  schema.set(sample);
}

std::set<int> AlembicEncoderContext::writePolyMesh(abcio::OPolyMeshSchema& schema, const MeshList& meshes) {
  std::size_t vertices = 0;
  std::size_t cornerCount = 0;
  std::size_t faces = 0;
  std::uint32_t sets = 0;
  for (const auto& mesh : meshes) {
    vertices += mesh->getVertexCoords().size() / 3;
    for (std::uint32_t n : mesh->getFaceVertexCounts())
      cornerCount += n;
    faces += mesh->getFaceCount();
    sets = std::max(sets, mesh->getUVSetsCount());
  }
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::vector<float>> uvs(sets);
  std::vector<std::int32_t> faceIndices;
  std::vector<std::int32_t> faceCounts;
  positions.reserve(vertices * 3);
  normals.reserve(cornerCount * 3);
  for (auto& list : uvs)
    list.reserve(cornerCount * 2);
  faceIndices.reserve(cornerCount);
  faceCounts.reserve(faces);
  // A set counts as used once any face of the group has coordinates in it.
  std::vector<bool> used(sets, false);

  vrdx::BoundingBox bounds;
  std::size_t offset = 0;
  std::size_t cornersBefore = 0;
  for (const auto& mesh : meshes) {
    bounds.add(mesh->getBoundingBox());
    for (double c : mesh->getVertexCoords())
      positions.push_back(static_cast<float>(c));
    const std::vector<double>& normalCoords = mesh->getVertexNormalsCoords();
    const std::uint32_t meshSets = mesh->getUVSetsCount();
    for (std::uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      const std::uint32_t n = mesh->getFaceVertexCount(f);
      faceCounts.push_back(static_cast<std::int32_t>(n));
      const std::uint32_t* indices = mesh->getFaceVertexIndices(f);
      // The preparation gives every corner a normal; a face without them
      // gets zero normals rather than a read past its index list.
      const std::uint32_t* normalIndices =
          mesh->getFaceVertexNormalCount(f) >= n ? mesh->getFaceVertexNormalIndices(f) : nullptr;
      for (std::uint32_t k = n; k-- > 0;) {
        faceIndices.push_back(static_cast<std::int32_t>(offset + indices[k]));
        if (normalIndices == nullptr) {
          normals.insert(normals.end(), 3, 0.0f);
          continue;
        }
        const std::size_t normal = 3 * static_cast<std::size_t>(normalIndices[k]);
        normals.push_back(static_cast<float>(normalCoords[normal]));
        normals.push_back(static_cast<float>(normalCoords[normal + 1]));
        normals.push_back(static_cast<float>(normalCoords[normal + 2]));
      }
      for (std::uint32_t s = 0; s < sets; ++s) {
        std::vector<float>& list = uvs[s];
        if (s < meshSets && mesh->getFaceUVCount(f, s) >= n && n > 0) {
          // Corners met before the set's first coordinates get (0, 0).
          if (!used[s]) {
            list.assign(2 * cornersBefore, 0.0f);
            used[s] = true;
          }
          const std::vector<double>& coords = mesh->getUVCoords(s);
          const std::uint32_t* uvIndices = mesh->getFaceUVIndices(f, s);
          for (std::uint32_t k = n; k-- > 0;) {
            const std::size_t uv = 2 * static_cast<std::size_t>(uvIndices[k]);
            list.push_back(static_cast<float>(coords[uv]));
            list.push_back(static_cast<float>(coords[uv + 1]));
          }
        } else if (used[s]) {
          // A face without coordinates in a set the group uses keeps its
          // corners in step with the face indices.
          list.insert(list.end(), 2 * static_cast<std::size_t>(n), 0.0f);
        }
      }
      cornersBefore += n;
    }
    offset += mesh->getVertexCoords().size() / 3;
  }

  std::set<int> written;
  abcio::OPolyMeshSchema::Sample sample;
  sample.positions = positions.data();
  sample.positionCount = positions.size() / 3;
  sample.faceIndices = faceIndices.data();
  sample.faceIndexCount = faceIndices.size();
  sample.faceCounts = faceCounts.data();
  sample.faceCount = faceCounts.size();
  sample.normals = normals.data();
  sample.normalCount = normals.size() / 3;
  if (sets > 0 && !uvs[0].empty()) {
    sample.uvs = uvs[0].data();
    sample.uvCount = uvs[0].size() / 2;
    written.insert(0);
  }
  for (std::uint32_t s = 1; s < sets; ++s) {
    if (uvs[s].empty())
      continue;
    abcio::OV2fGeomParam parameter(schema.getArbGeomParams(), uvSetName(static_cast<int>(s)),
                                   abcio::GeometryScope::FaceVarying, 1);
    parameter.set(uvs[s].data(), uvs[s].size() / 2);
    written.insert(static_cast<int>(s));
  }
  sample.selfBounds = corners(bounds);
  schema.set(sample);
  return written;
}

namespace {

void writeGroups(AlembicEncoderContext& c, abcio::OObject& shapeTransform, const MeshGroupTable& table,
                 const Instance* instance) {
  for (const auto& [material, groups] : table) {
    const std::wstring name = material != nullptr ? material->name() : std::wstring();
    const std::string materialName =
        util::toUTF8FromUTF16(c.mNamePreparator.legalizedAndUniquified(name, 0, c.mMaterialNamespace));
    for (const auto& [reports, group] : groups.groups) {
      abcio::OXform transform(shapeTransform, group.name);
      std::string meshName = "mesh_" + materialName;
      if (instance != nullptr) {
        std::array<double, 16> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const std::vector<double>& stored = instance->getTransformation();
        std::copy_n(stored.begin(), std::min<std::size_t>(stored.size(), 16), matrix.begin());
        abcio::XformSample sample;
        sample.setMatrix(matrix);
        transform.getSchema().set(sample);
        meshName = "mesh_" + group.name + "_" + materialName;
      }
      setChildBoundsOfMeshes(transform, group.meshes);
      abcio::OPolyMesh mesh(transform, meshName);
      const std::set<int> uvSets = AlembicEncoderContext::writePolyMesh(mesh.getSchema(), group.meshes);
      const abcio::OCompoundProperty user = mesh.getSchema().getUserProperties();
      if (writeHook())
        writeHook()();
      c.exportMaterialTextures(material);
      writeMaterialProperties(user, material, c.mTextureFileNames, c.mMaterialAttributes);
      writeReportProperties(user, reports);
      AlembicEncoderContext::writeMaterial(mesh, uvSets, material, c.mTextureFileNames);
      if (c.mWriteLog)
        for (const auto& m : group.meshes) {
          c.mStatistics.mPolygonCounts.push_back(static_cast<std::int32_t>(m->getFaceCount()));
          c.mStatistics.mMeshNames.push_back(m->getName());
        }
    }
  }
}

} // namespace

void AlembicEncoderContext::writeInitialShape(vrdx::GenerateContext& context, const vrd::InitialShape& initialShape) {
  const std::uint64_t index = mInitialShapeIndices.back();
  const std::array<double, 3> offset = common::computeOffset(&context, index, mLocalOffset, mEncodePreparator);
  const std::vector<double> actual = {mGlobalOffset[0] - offset[0], mGlobalOffset[1] - offset[1],
                                      mGlobalOffset[2] - offset[2]};
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("global offset = [%1%, %2%, %3%]") % mGlobalOffset[0] %
      mGlobalOffset[1] % mGlobalOffset[2];
  vrdx::LogFwd<1, vrd::LOG_DEBUG, vrdx::LogFormatter>("actual offset = [%1%, %2%, %3%]") % actual[0] % actual[1] %
      actual[2];

  vrdx::BoundingBox bounds;
  mEncodePreparator->getBoundingBox(bounds);
  vrdx::BoundingBox translated(bounds);
  translated.translate(actual);
  mTotalBounds.add(translated);

  std::vector<Instance> instances;
  mEncodePreparator->fetchFinalizedInstances(instances, mPreparationFlags, mWriteLog ? mCallbacks : nullptr);
  if (instances.empty())
    return;

  const std::wstring shapeName = initialShape.getName() != nullptr ? initialShape.getName() : L"";
  try {
    const XformPtr cell = mGrid->getCell(mRoot, translated, shapeName);
    const std::string name =
        util::toUTF8FromUTF16(mNamePreparator.legalizedAndUniquified(shapeName, 6, mInitialShapeNamespace));
    abcio::OXform transform(*cell, name);
    setChildBounds(transform, bounds);
    mWrittenInitialShapes.push_back(index);
    writeInitialShapeProperties(transform.getProperties(), initialShape);
    abcio::XformSample sample;
    sample.setTranslation(actual[0], actual[1], actual[2]);
    transform.getSchema().set(sample);

    const auto groupName = [this](const Instance& instance) {
      return util::toUTF8FromUTF16(mNamePreparator.legalizedAndUniquified(instance.getShapeName(), 2, mShapeNamespace));
    };

    std::map<MaterialPtr, PointGroup, ContentOrder> pointGroups;
    for (const Instance& instance : instances) {
      if (instance.getGeometry() == nullptr)
        continue;
      const MeshList& meshes = instance.getGeometry()->getMeshes();
      const std::vector<MaterialPtr>& materials = instance.getMaterials();
      for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (kindOf(*meshes[i]) != MeshKind::Points)
          continue;
        PointGroup& group = pointGroups[i < materials.size() ? materials[i] : MaterialPtr()];
        group.meshes.push_back(meshes[i]);
        group.reports.push_back(instance.getReports());
        if (group.name.empty())
          group.name = groupName(instance);
      }
    }
    for (const auto& [material, group] : pointGroups) {
      abcio::OPoints points(transform, group.name);
      writePoints(points.getSchema(), group.meshes);
      writeElementReportArrays(points.getSchema().getUserProperties(), group.reports);
    }

    MeshGroupTable shared;
    std::vector<std::pair<const Instance*, MeshGroupTable>> instanced;
    for (const Instance& instance : instances) {
      MeshGroupTable* table = &shared;
      if (instance.getPrototypeIndex() >= 0) {
        instanced.emplace_back(&instance, MeshGroupTable());
        table = &instanced.back().second;
      }
      if (instance.getGeometry() == nullptr)
        continue;
      const MeshList& meshes = instance.getGeometry()->getMeshes();
      const std::vector<MaterialPtr>& materials = instance.getMaterials();
      const ReportsPtr& reports = instance.getReports() != nullptr ? instance.getReports() : noReports();
      for (std::size_t i = 0; i < meshes.size(); ++i) {
        if (kindOf(*meshes[i]) != MeshKind::Polygons)
          continue;
        MeshGroup& group = (*table)[i < materials.size() ? materials[i] : MaterialPtr()].find(reports);
        group.meshes.push_back(meshes[i]);
        if (group.name.empty())
          group.name = groupName(instance);
      }
    }
    writeGroups(*this, transform, shared, nullptr);
    for (const auto& [instance, table] : instanced)
      writeGroups(*this, transform, table, instance);
  } catch (const vrdx::StatusException&) {
    mInitialShapeIndices.clear();
    throw;
  } catch (const std::exception& e) {
    mInitialShapeIndices.clear();
    vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>("got alembic exception: %1%") % e.what();
    throw vrdx::StatusException(vrd::STATUS_ENCODE_FAILED, e.what());
  } catch (...) {
    mInitialShapeIndices.clear();
    throw;
  }
  mInitialShapeIndices.clear();
}

} // namespace alembic
