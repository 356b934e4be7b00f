//===- tests/codecs/citygml/CityGMLOracle.cpp - An independent 2.0 reader -===//
//
// Reads a CityGML document from standard input with the packaged CityGML
// library (tessellation off) and prints, depth first, one line per city
// object: "<id> children=<child ids> polygons=<count> vertices=<ring vertex
// counts>", the polygons being those of the object's own geometries and
// their child geometries. Exit status 2 when the library refuses the input.
// "--time <file>" times the library's load for the benchmarks.
//
//===----------------------------------------------------------------------===//
#include <citygml/citygml.h>
#include <citygml/citymodel.h>
#include <citygml/cityobject.h>
#include <citygml/geometry.h>
#include <citygml/linearring.h>
#include <citygml/polygon.h>

#include <sys/resource.h>

#include <chrono>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

void countGeometry(const citygml::Geometry& geometry, size_t& polygons, std::string& vertices) {
  for (unsigned i = 0; i < geometry.getPolygonsCount(); ++i) {
    const auto polygon = geometry.getPolygon(i);
    ++polygons;
    if (polygon->exteriorRing())
      vertices += std::to_string(polygon->exteriorRing()->getVertices().size());
    for (const auto& ring : polygon->interiorRings())
      vertices += "+" + std::to_string(ring->getVertices().size());
    vertices += ",";
  }
  for (unsigned i = 0; i < geometry.getGeometriesCount(); ++i)
    countGeometry(geometry.getGeometry(i), polygons, vertices);
}

void print(const citygml::CityObject& object) {
  std::string children;
  for (unsigned i = 0; i < object.getChildCityObjectsCount(); ++i)
    children += object.getChildCityObject(i).getId() + ",";
  size_t polygons = 0;
  std::string vertices;
  for (unsigned i = 0; i < object.getGeometriesCount(); ++i)
    countGeometry(object.getGeometry(i), polygons, vertices);
  std::cout << object.getId() << " children=" << children << " polygons=" << polygons << " vertices=" << vertices
            << "\n";
  for (unsigned i = 0; i < object.getChildCityObjectsCount(); ++i)
    print(object.getChildCityObject(i));
}

// "--time <file>": loads the file and prints the load's wall time in
// milliseconds and the process's peak resident size in KiB (benchmarks).
int timeLoad(const char* path) {
  citygml::ParserParams params;
  params.tesselate = false;
  std::ifstream file(path, std::ios::binary);
  const auto start = std::chrono::steady_clock::now();
  const auto model = citygml::load(file, params);
  const auto end = std::chrono::steady_clock::now();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::cout << std::chrono::duration<double, std::milli>(end - start).count() << " " << usage.ru_maxrss << " "
            << (model ? model->getRootCityObjects().size() : 0) << "\n";
  return model ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--time")
    return timeLoad(argv[2]);
  std::stringstream input;
  input << std::cin.rdbuf();
  citygml::ParserParams params;
  params.tesselate = false;
  try {
    const auto model = citygml::load(input, params);
    if (!model)
      return 2;
    for (const auto* object : model->getRootCityObjects())
      print(*object);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  return 0;
}
