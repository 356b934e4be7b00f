//===- fuzz/CityGMLReaderFuzzer.cpp - CityGML documents -------------------===//
//
// Input: a CityGML document. The reader refuses it (one warning), or the
// decoder gives at most one geometry; any exception, or a crash, is a
// finding: the decoder catches the reader's errors and warns instead. No
// DTD, entity or network access is possible, so the input reaches no file.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/citygml/CityGMLDecoder.h"
#include "codecs/citygml/reader/Reader.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/Geometry.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Runtime {
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_FATAL, nullptr);
  Runtime() { gml::reader::initializeParser(); }
  ~Runtime() {
    if (handle != nullptr)
      handle->destroy();
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The default material needs the built-in shader a started runtime
  // installs; it is shut down when the process ends.
  static const Runtime runtime;
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  citygml::CityGMLDecoder decoder;
  decoder.decode(results, stream, nullptr, L"fuzz/city.gml", nullptr, warnings);
  if (results.size() > 1 || (results.size() == 1 && dynamic_cast<const vrdx::Geometry*>(results[0].get()) == nullptr))
    __builtin_trap();
  return 0;
}
