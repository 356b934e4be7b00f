//===- bench/codecs/citygml/CityGMLDecoderBench.cpp - Decoding documents --===//
//
// Decodes a generated CityGML 2.0 document of 10^4 buildings (about 53 MB,
// lod2 solids that refer to their boundary polygons by xlink) from memory,
// against libcitygml's load (tessellation off, timed inside its oracle
// program), GDAL's GML driver reading every feature (timed inside Python)
// and the floor: libxml2's SAX2 push parser with empty callbacks.
//
//===----------------------------------------------------------------------===//
#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"

#include "vrd/Init.h"
#include "vrd/Object.h"

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Measures decoding of one large generated CityGML document with this decoder, a bare libxml2
// parse and two external programs. documentPath() generates the file on first use and hands out
// the same path afterwards; documentBytes() loads it into memory for the two benchmarks that run
// in this process. The external programs get the path instead, and runPeer() reads back the time
// and peak memory they print. A failure to generate the document throws, while a peer that does
// not run only skips its own benchmark.
const std::string& documentPath() {
  static const std::string path = [] {
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/vrd-citygml-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
      throw std::runtime_error("no temporary folder");
    const std::string file = std::string(folder) + "/city.gml";
    const std::string command = std::string("/usr/bin/python3 ") + VRD_MAKE_CITY + " " + file;
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("cannot generate the document");
    return file;
  }();
  return path;
}

// Reading everything up front keeps disk access out of the timed loops.
const std::string& documentBytes() {
  static const std::string bytes = [] {
    std::ifstream file(documentPath(), std::ios::binary);
    std::ostringstream out;
    out << file.rdbuf();
    return out.str();
  }();
  return bytes;
}

// The high-water mark of the whole process, in KiB on Linux. It never falls, so it includes the
// document held in memory and anything that ran earlier in the same process.
long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_CityGMLDecoder(benchmark::State& state) {
  static const vrd::Object* runtime = vrd::init(nullptr, 0, vrd::LOG_FATAL, nullptr);
  (void)runtime;
  gml::reader::initializeParser();
  const std::string& bytes = documentBytes();
  size_t meshes = 0;
  for (auto _ : state) {
    // A decode consumes its stream, so each iteration needs a new one; the copy of the bytes that
    // this makes is part of the measured time.
    std::istringstream stream(bytes);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    citygml::CityGMLDecoder().decode(results, stream, nullptr, L"city.gml", nullptr, warnings);
    meshes = results.size();
    benchmark::DoNotOptimize(results);
  }
  state.counters["results"] = static_cast<double>(meshes);
  state.counters["peakMiB"] = static_cast<double>(peakKiB()) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CityGMLDecoder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibxmlSaxFloor(benchmark::State& state) {
  xmlInitParser();
  const std::string& bytes = documentBytes();
  for (auto _ : state) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // The zeroed handler has no callbacks at all; this mark makes libxml2 treat it as a SAX2
    // handler.
    handler.initialized = XML_SAX2_MAGIC;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(context, XML_PARSE_NONET);
    for (size_t at = 0; at < bytes.size(); at += 65536) {
      // The last chunk is shorter and alone carries the terminate flag. With 150000 bytes the
      // chunks are 65536, 65536 and 18928, and only the third reaches at + n == size.
      const size_t n = std::min<size_t>(65536, bytes.size() - at);
      xmlParseChunk(context, bytes.data() + at, static_cast<int>(n), at + n == bytes.size());
    }
    benchmark::DoNotOptimize(context->wellFormed);
    xmlFreeParserCtxt(context);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LibxmlSaxFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

// A peer timed inside its own process: its first line holds the time in
// milliseconds and the peak resident size in KiB.
void runPeer(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    double ms = 0, kib = 0;
    // A program that fails to start still yields a valid pipe, because popen launches a shell; it
    // is noticed here by the missing numbers. The pipe is closed on this path as well.
    if (pipe == nullptr || std::fscanf(pipe, "%lf %lf", &ms, &kib) != 2) {
      if (pipe != nullptr)
        pclose(pipe);
      state.SkipWithError("the peer did not run");
      return;
    }
    pclose(pipe);
    // The peer reports milliseconds and the library expects seconds. Starting the process is left
    // out of the result because the benchmark is registered with UseManualTime.
    state.SetIterationTime(ms / 1000.0);
    state.counters["peakMiB"] = kib / 1024.0;
  }
}

void BM_LibCityGMLLoad(benchmark::State& state) {
  if (std::string(VRD_CITYGML_ORACLE).empty()) {
    state.SkipWithError("libcitygml-dev is missing");
    return;
  }
  runPeer(state, std::string(VRD_CITYGML_ORACLE) + " --time " + documentPath());
}
BENCHMARK(BM_LibCityGMLLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_GdalGmlDriver(benchmark::State& state) {
  // Prints milliseconds, peak KiB and the feature count, in the order runPeer() scans them; the
  // count is left unread.
  const std::string script =
      "import sys, time, resource\n"
      "from osgeo import gdal\n"
      "gdal.UseExceptions()\n"
      "t = time.monotonic()\n"
      "ds = gdal.OpenEx(sys.argv[1], gdal.OF_VECTOR, open_options=['DOWNLOAD_SCHEMA=NO', 'WRITE_GFS=NO'])\n"
      "n = 0\n"
      "for i in range(ds.GetLayerCount()):\n"
      "    for f in ds.GetLayer(i):\n"
      "        g = f.GetGeometryRef()\n"
      "        n += 1\n"
      "print((time.monotonic() - t) * 1000, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss, n)\n";
  const std::string path = documentPath() + ".py";
  // The temporary stream is destroyed at the end of this statement, so the script is flushed and
  // closed before Python opens it.
  std::ofstream(path) << script;
  runPeer(state, "/usr/bin/python3 " + path + " " + documentPath());
}
BENCHMARK(BM_GdalGmlDriver)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
