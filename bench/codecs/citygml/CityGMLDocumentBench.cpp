//===- bench/codecs/citygml/CityGMLDocumentBench.cpp - Writing a document ===//
//
// gml::writeDocument of one city object with 10^5 quad faces (built once
// through the real encode preparator) into simple output callbacks that
// keep nothing, against GDAL's GML driver writing the same quads as GML 3
// polygon features to /vsimem/, and the floor: std::to_chars of the same
// coordinates (three decimals) into one buffer.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/CityObjectTrees.h"
#include "codecs/citygml/Document.h"
#include "codecs/citygml/OutputStream.h"

#include "support/NullCallbacks.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrd/SimpleOutputCallbacks.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

// Compares writing one prepared city object as CityGML with GDAL writing the same quads and with
// bare number formatting. grid() supplies the geometry to all three. built() runs that grid once
// through the encode preparator into a gml::Document, and BM_WriteDocument then writes this
// document again in every iteration, so preparation is not timed. The three outputs differ in
// length, so each benchmark reports its own byte count next to its throughput.
constexpr uint32_t SIDE = 316; // 316² ≈ 10^5 faces

struct Grid {
  std::vector<double> coords; // y-up
  std::vector<std::vector<uint32_t>> faces;
};

const Grid& grid() {
  static const Grid g = [] {
    Grid made;
    // Inclusive bounds give 317 vertices per side for 316 quads. Heights run from 0 to 3 in steps
    // of 0.5 and start again every seven vertices, so quads that cross such a step are not planar.
    for (uint32_t j = 0; j <= SIDE; ++j)
      for (uint32_t i = 0; i <= SIDE; ++i)
        made.coords.insert(made.coords.end(), {1000.0 + i * 1.25, 0.5 * ((i + j) % 7), 2000.0 + j * 1.25});
    for (uint32_t j = 0; j < SIDE; ++j)
      for (uint32_t i = 0; i < SIDE; ++i) {
        const uint32_t a = j * (SIDE + 1) + i;
        // The first face is 0, 317, 318, 1. With y up and z growing with j, this order is
        // counterclockwise seen from above.
        made.faces.push_back({a, a + SIDE + 1, a + SIDE + 2, a + 1});
      }
    return made;
  }();
  return g;
}

// The smallest initial shape the preparator can be given here: it carries a geometry and a name,
// while rule file, start rule and key are empty and the attribute and resolve maps are null.
class FootprintShape : public vrdx::InitialShape {
public:
  explicit FootprintShape(std::shared_ptr<vrdx::Geometry> geometry) : mGeometry(std::move(geometry)) {}
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
  const wchar_t* getRuleFile() const override { return L""; }
  const wchar_t* getStartRule() const override { return L""; }
  const wchar_t* getName() const override { return L"grid"; }
  int32_t getRandomSeed() const override { return 0; }
  const vrd::AttributeMap* getAttributeMap() const override { return nullptr; }
  const vrd::ResolveMap* getResolveMap() const override { return nullptr; }
  const wchar_t* getKey() const override { return L""; }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  // Returns a reference, so the empty text has to be a member and not a temporary.
  const std::wstring& getGeometryWarnings() const override { return mWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override { return nullptr; }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
  std::wstring mWarnings;
};

// Counts calls and bytes and drops the data, so the benchmark measures the writer and not a
// storage target. Each open succeeds with the same handle, 1, and write ignores which handle it
// gets.
class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  size_t writes = 0;
  size_t bytes = 0;
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode, vrd::Status* s) override {
    if (s != nullptr)
      *s = vrd::STATUS_OK;
    return 1;
  }
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    ++writes;
    bytes += size;
    return vrd::STATUS_OK;
  }
};

// The core (for the built-in shader) and one document of the grid.
struct Built {
  // The order matters: the core comes first, the document is made from the preparator and the
  // names, and the shape has to be added before buildCityObjects runs. The shape is a local, so
  // everything that needs it happens before the constructor ends.
  Built() {
    vrd::Status status = vrd::STATUS_OK;
    core = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    preparator = vrdx::EncodePreparator::create(true, names, names.newNamespace(), names.newNamespace(), nullptr);
    document = std::make_unique<gml::Document>(4, *preparator, names, names.newNamespace(), nullptr);
    vrdx::MeshBuilder mesh;
    mesh.setName(L"plain");
    mesh.addVertexCoords(grid().coords);
    for (const auto& face : grid().faces)
      mesh.addFace(face, {}, 0, {}, {});
    vrdx::GeometryBuilder geometry;
    geometry.addMesh(mesh.createSharedAndReset());
    FootprintShape shape(geometry.createSharedAndReset());
    preparator->add(nullptr, &shape, 0);
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> options(vrd::AttributeMapBuilder::create());
    options->setBool(L"mergeVertices", true);
    options->setFloat(L"vertexPrecision", 0.001);
    const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(options->createAttributeMapAndReset());
    gml::buildCityObjects(*document, {}, nullptr, 0, map.get());
  }
  // Tears down in reverse order of creation: the document was built on the preparator, and both
  // were made while the core was alive. The core is null if initialization failed.
  ~Built() {
    document.reset();
    preparator.reset();
    if (core != nullptr)
      core->destroy();
  }
  const vrd::Object* core = nullptr;
  vrdx::DefaultNamePreparator names{L"_", L"_"};
  std::shared_ptr<vrdx::EncodePreparator> preparator;
  std::unique_ptr<gml::Document> document;
};

Built& built() {
  // Built on the first call, which comes before the timed loop, and destroyed at program exit.
  static Built b;
  return b;
}

void BM_WriteDocument(benchmark::State& state) {
  Built& b = built();
  size_t bytes = 0;
  size_t writes = 0;
  for (auto _ : state) {
    // New counters for each iteration, so the reported bytes and writes describe a single
    // document.
    CountingCallbacks callbacks;
    {
      // The inner scope destroys the stream before the counters are read, so anything it writes on
      // destruction is counted.
      gml::OutputStream stream(&callbacks, 1);
      gml::writeDocument(*b.document, stream, 3);
    }
    bytes = callbacks.bytes;
    writes = callbacks.writes;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["hostWrites"] = static_cast<double>(writes);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_GdalGml3(benchmark::State& state) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GML");
  if (driver == nullptr) {
    state.SkipWithError("no GML driver");
    return;
  }
  const Grid& g = grid();
  vsi_l_offset size = 0;
  for (auto _ : state) {
    // GDAL takes its creation options as a list of strings that ends with a null pointer.
    char* options[] = {const_cast<char*>("FORMAT=GML3"), nullptr};
    GDALDataset* ds = driver->Create("/vsimem/bench.gml", 0, 0, 0, GDT_Unknown, options);
    OGRLayer* layer = ds->CreateLayer("surface", nullptr, wkbPolygon25D, nullptr);
    for (const auto& face : g.faces) {
      OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
      OGRLinearRing ring;
      for (const uint32_t v : face) {
        const double* p = &g.coords[size_t(v) * 3];
        // Turns y-up into z-up coordinates: the grid point (1000, 0, 2000) becomes (1000, -2000,
        // 0). The floor benchmark uses the same mapping.
        ring.addPoint(p[0], -p[2], p[1]);
      }
      ring.closeRings();
      OGRPolygon polygon;
      polygon.addRing(&ring);
      // SetGeometry stores a copy, as addRing does, so the ring and polygon can stay on the stack.
      feature->SetGeometry(&polygon);
      if (layer->CreateFeature(feature) != OGRERR_NONE)
        state.SkipWithError("CreateFeature failed");
      // CreateFeature leaves ownership with the caller, so the feature is released here for every
      // face.
      OGRFeature::DestroyFeature(feature);
    }
    // Closing finishes the document and frees the dataset with its layer, so the size is taken
    // only afterwards.
    GDALClose(ds);
    VSIStatBufL stat;
    if (VSIStatL("/vsimem/bench.gml", &stat) == 0)
      size = stat.st_size;
    // Frees the in-memory document and its schema, so that each iteration starts with no files
    // left over.
    VSIUnlink("/vsimem/bench.gml");
    VSIUnlink("/vsimem/bench.xsd");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_GdalGml3)->Unit(benchmark::kMillisecond);

void BM_ToCharsFloor(benchmark::State& state) {
  const Grid& g = grid();
  // Room for five points per face, three values per point and 24 characters per value. The longest
  // values here, such as -2395.000 and its space, take 10 characters, so the separators, which are
  // written without a bounds check, always fit.
  std::string buffer(g.faces.size() * 5 * 3 * 24, '\0');
  size_t used = 0;
  for (auto _ : state) {
    char* out = buffer.data();
    char* const end = buffer.data() + buffer.size();
    for (const auto& face : g.faces)
      for (size_t corner = 0; corner <= face.size(); ++corner) {
        // The loop runs one step past the last corner and the modulo leads back to the first: for
        // a quad, corner 4 reads face[0]. This repeats the closing point that a GML ring needs.
        const double* p = &g.coords[size_t(face[corner % face.size()]) * 3];
        for (const double value : {p[0], -p[2], p[1]}) {
          out = std::to_chars(out, end, value, std::chars_format::fixed, 3).ptr;
          *out++ = ' ';
        }
      }
    // The bytes actually produced, not the buffer size, so the throughput is comparable with the
    // two writers.
    used = static_cast<size_t>(out - buffer.data());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * used));
  state.counters["bytes"] = static_cast<double>(used);
}
BENCHMARK(BM_ToCharsFloor)->Unit(benchmark::kMillisecond);

} // namespace
