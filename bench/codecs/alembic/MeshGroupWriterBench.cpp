//===- bench/codecs/alembic/MeshGroupWriterBench.cpp - A prepared mesh group ===//
//
// One initial shape of 10^6 quads (a 1000 x 1000 grid with a uv pair per
// vertex) prepared once; then, over the same finalized instances:
// - BM_AlembicMeshGroup: what writeInitialShape does with the group after
//   the fetch: group transform with child bounds, polygon mesh with its
//   sample (reversed corners, face-varying normals and uvs) and the user
//   properties, into a reused in-memory stream, archive closed;
// - BM_OBJTextWriter: the OBJ text writer into callbacks that drop the
//   text (the peer, the same run).
//
//===----------------------------------------------------------------------===//
#include "MemoryBuffer.h"
#include "bench/support/ObjTextPeer.h"
#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/ChildBounds.h"
#include "codecs/alembic/abcio/Schemas.h"
#include "codecs/obj/OBJNamePreparator.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Compares writing a prepared mesh group as Alembic with writing the same instances as OBJ text.
// prepare() builds a grid shape, runs it through the encode preparator and returns the finalized
// instances; instances() keeps them for the whole program, so both benchmarks read identical input
// and preparation is never timed. The Alembic side then builds, fills and closes a complete
// archive in every iteration.
constexpr uint32_t SIDE = 1001; // 1000^2 quads

std::vector<vrdx::EncodePreparator::FinalizedInstance> prepare() {
  // Static, so the runtime is initialized once, and first, before the builders below are created.
  static const vrd::Object* runtime = vrd::init(nullptr, 0, vrd::LOG_ERROR);
  (void)runtime;
  std::vector<double> vertices, uvs;
  std::vector<uint32_t> indices, counts;
  for (uint32_t j = 0; j < SIDE; ++j)
    for (uint32_t i = 0; i < SIDE; ++i) {
      // Vertices are stored row by row, so the vertex in column i of row j has index j * SIDE + i.
      // The uv pairs follow the same order, which lets one index array serve both positions and
      // uvs.
      vertices.insert(vertices.end(), {i * 0.37, 0.0, -(j * 0.41)});
      uvs.insert(uvs.end(), {i / double(SIDE - 1), j / double(SIDE - 1)});
    }
  for (uint32_t j = 0; j + 1 < SIDE; ++j)
    for (uint32_t i = 0; i + 1 < SIDE; ++i) {
      const uint32_t a = j * SIDE + i;
      // The first quad is 0, 1, 1002, 1001. Since z falls as j grows, this order runs
      // counterclockwise seen from above and the face normal points to +y.
      indices.insert(indices.end(), {a, a + 1, a + SIDE + 1, a + SIDE});
      counts.push_back(4);
    }
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes(empty->createAttributeMap());
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
  (void)builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), counts.data(),
                             counts.size());
  (void)builder->setUVs(uvs.data(), uvs.size(), indices.data(), indices.size(), counts.data(), counts.size(), 0);
  (void)builder->setAttributes(L"bin/none.srb", L"Default$Lot", 0, L"grid", attributes.get(), nullptr);
  vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());

  obj::OBJNamePreparator names;
  const auto meshes = names.newNamespace();
  const auto materials = names.newNamespace();
  const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials);
  preparator->add(nullptr, shape.get(), 0);
  std::vector<vrdx::EncodePreparator::FinalizedInstance> instances;
  preparator->fetchFinalizedInstances(instances,
                                      vrdx::EncodePreparator::PreparationFlags()
                                          .instancing(false)
                                          .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
                                          .cleanupVertexNormals(false),
                                      nullptr);
  // The instances are used long after the shape, the name preparator and the encode preparator of
  // this function have been destroyed.
  return instances;
}

const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances() {
  static const auto prepared = prepare();
  return prepared;
}

void BM_AlembicMeshGroup(benchmark::State& state) {
  // A reference into the instances held by the static, so it stays valid for the whole run.
  // front() relies on the preparation having yielded at least one instance.
  const auto& group = instances().front().getGeometry()->getMeshes();
  abcbench::MemoryBuffer buffer;
  for (auto _ : state) {
    // Only the buffer survives from one iteration to the next. Rewinding sets its size and
    // position to zero but keeps the storage, so later iterations overwrite memory that is already
    // allocated.
    buffer.rewind();
    std::ostream stream(&buffer);
    abcio::OArchive archive(stream);
    abcio::OXform transform(archive.getTop(), "grid");
    alembic::setChildBoundsOfMeshes(transform, group);
    abcio::OPolyMesh mesh(transform, "mesh_material");
    benchmark::DoNotOptimize(alembic::AlembicEncoderContext::writePolyMesh(mesh.getSchema(), group));
    (void)mesh.getSchema().getUserProperties();
    // Closed inside the timed loop so that the work of finishing the archive is counted too.
    archive.close();
  }
  state.counters["faces"] = static_cast<double>(group.front()->getFaceCount());
}
BENCHMARK(BM_AlembicMeshGroup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OBJTextWriter(benchmark::State& state) {
  const auto& prepared = instances();
  uint64_t characters = 0;
  // Overwritten and not summed, so the counter shows the characters of one run whatever the number
  // of iterations.
  for (auto _ : state)
    characters = benchsupport::writeObjTextPeer(prepared);
  state.counters["chars"] = static_cast<double>(characters);
}
BENCHMARK(BM_OBJTextWriter)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
