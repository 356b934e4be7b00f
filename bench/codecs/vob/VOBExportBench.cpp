//===- bench/codecs/vob/VOBExportBench.cpp - Writing ".vob" files ---------===//
//
// One grid of a million triangles, prepared once with a normal and a uv pair
// per vertex:
// - BM_VOBExport: the mesh converted into the export layer and written as a
//   ".vob" file (then every layer object freed);
// - BM_OBJTextWriter: the OBJ text writer over the same finalized instances
//   into callbacks that drop the text (peer).
//
//===----------------------------------------------------------------------===//
#include "bench/support/ObjTextPeer.h"
#include "codecs/vob/VOBMeshConversion.h"
#include "codecs/vob/VOBNamePreparator.h"
#include "codecs/vob/vxp/FunctionTable.h"

#include "support/NullCallbacks.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Prepares one flat grid through the encoder's own preparation step and hands the resulting
// instances to two writers. Preparation runs once, inside a function-local static, and both
// benchmarks fetch the result before their loop, so it is not timed. The export benchmark builds a
// fresh object tree per iteration, writes it and frees it again; the text writer reads the same
// instances.
constexpr uint32_t SIDE = 708; // 2 * 707^2 = 999,698 triangles

const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances() {
  static const std::vector<vrdx::EncodePreparator::FinalizedInstance> prepared = [] {
    std::vector<double> vertices, uvs;
    std::vector<uint32_t> indices, faceCounts;
    for (uint32_t j = 0; j < SIDE; ++j)
      for (uint32_t i = 0; i < SIDE; ++i) {
        // Rows advance towards negative z. Together with the corner order below this makes the
        // triangles face up: edges (0.37, 0, 0) and (0.37, 0, -0.41) have a cross product along
        // +y.
        vertices.insert(vertices.end(), {i * 0.37, 0.0, -(j * 0.41)});
        // Dividing by SIDE - 1 makes the last row and column land exactly on 1, as 707 / 707.
        uvs.insert(uvs.end(), {i / double(SIDE - 1), j / double(SIDE - 1)});
      }
    for (uint32_t j = 0; j + 1 < SIDE; ++j)
      for (uint32_t i = 0; i + 1 < SIDE; ++i) {
        // a to d go around one cell, which is split along the diagonal a-c. The first cell has a =
        // 0, b = 1, c = 709, d = 708 and gives triangles 0, 1, 709 and 0, 709, 708.
        const uint32_t a = j * SIDE + i, b = a + 1, c = a + SIDE + 1, d = a + SIDE;
        indices.insert(indices.end(), {a, b, c, a, c, d});
        faceCounts.insert(faceCounts.end(), {3, 3});
      }
    // The library is initialized before the first builder is created. As a static, the returned
    // object is kept beyond this lambda.
    static const vrd::Object* runtime = [] {
      const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
      const wchar_t* paths[] = {dir.c_str()};
      return vrd::init(paths, 1, vrd::LOG_ERROR);
    }();
    (void)runtime;
    // The memory URI is made from a pointer and a size, so the rule bytes are kept in a static and
    // stay at one address for the rest of the run.
    static const std::string rule = vrdtest::readFile(VRD_EXAMPLE_RULE);
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    (void)mapBuilder->addEntry(L"bin/Example.srb", uri->wstring().c_str(), false);
    // Map and attributes are passed on as raw pointers; as statics they outlive the shape and the
    // prepared instances.
    static const vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map(mapBuilder->createResolveMap());
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    static const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes(empty->createAttributeMap());
    vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    (void)builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), faceCounts.data(),
                               faceCounts.size());
    (void)builder->setUVs(uvs.data(), uvs.size(), indices.data(), indices.size(), faceCounts.data(), faceCounts.size(),
                          0);
    (void)builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, L"grid", attributes.get(), map.get());
    const vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> shape(builder->createInitialShape());
    vob::VOBNamePreparator names;
    const auto meshes = names.newNamespace();
    const auto materials = names.newNamespace();
    const auto preparator = vrdx::EncodePreparator::create(true, names, meshes, materials);
    preparator->add(nullptr, shape.get(), 0);
    using Flags = vrdx::EncodePreparator::PreparationFlags;
    std::vector<vrdx::EncodePreparator::FinalizedInstance> result;
    // The shape was given positions and UVs but no normals, so those come from this step. The cast
    // is needed because combining two enumerators with | yields an integer.
    preparator->fetchFinalizedInstances(
        result,
        Flags()
            .instancing(false)
            .triangulate(true)
            .processVertexNormals(vrdx::VertexNormalProcessor::SET_ALL)
            .indexSharing(static_cast<Flags::IndexSharing>(Flags::SHARE_NORMAL_INDICES | Flags::SHARE_UV_INDICES)),
        nullptr);
    return result;
  }();
  return prepared;
}

void BM_VOBExport(benchmark::State& state) {
  const auto& prepared = instances();
  // The variable hides the namespace of the same name for ordinary lookup, yet vxp::Handle below
  // still compiles, because a name before :: is looked up among namespaces and types only.
  const vxp::FunctionTable& vxp = vxp::builtinFunctionTable();
  // The folder has to live past the loop, since the file size is read from it at the end.
  vrdtest::TempFolder folder("vrd-bench-vob-");
  const std::string path = (folder.path() / "bench.vob").string();
  uint64_t faces = 0;
  for (auto _ : state) {
    const vxp::Handle object = vxp.VXPObjectCreateUTF16(L"bench");
    vxp.VXPObjectAddMaterial(object, vxp.VXPMaterialCreateUTF16(L"material"));
    // Reset per iteration, so the counter reports the faces of one export and not the sum of all
    // three.
    faces = 0;
    for (const auto& instance : prepared)
      for (const auto& mesh : instance.getGeometry()->getMeshes()) {
        // convertMesh reports its face count through this reference.
        uint32_t f = 0;
        const vxp::Handle node = vxp.VXPNodeCreateUTF16(L"grid");
        vxp.VXPNodeSetMesh(node, vob::convertMesh(*mesh, true, 0, f));
        vxp.VXPNodeAddChild(object, node);
        faces += f;
      }
    if (!vxp.VXPWrite(path.c_str(), object))
      state.SkipWithError("VXPWrite failed");
    // Freeing inside the loop keeps objects from piling up across iterations and makes their
    // release part of the measured time.
    vxp.VXPFreeAll();
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_VOBExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OBJTextWriter(benchmark::State& state) {
  const auto& prepared = instances();
  uint64_t characters = 0;
  for (auto _ : state)
    characters = benchsupport::writeObjTextPeer(prepared);
  state.counters["chars"] = static_cast<double>(characters);
}
BENCHMARK(BM_OBJTextWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
