//===- fuzz/RuleFileFuzzer.cpp - Compiled rule files and their imports ----===//
//
// Input: the main rule file, then for each import file the separator
// "\n@@import ", the class name, a line feed and the file's bytes. The loader
// finds the imports through its stream-adaptor seam under "fuzz/<name>.srb";
// the merged description is read in full.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "core/rules/SRB.h"

#include "util/StringConversion.h"
#include "vrd/Log.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <map>
#include <new>
#include <sstream>
#include <stdexcept>

namespace {

// Serves the import files of the current input by URI text.
class ImportFiles : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override {
    const auto found = mFiles.find(uri->wstring());
    return found == mFiles.end() ? nullptr : new std::istringstream(found->second);
  }
  void destroyStream(std::istream* stream) const override { delete stream; }

  std::map<std::wstring, std::string> mFiles;
};

} // namespace

static size_t readDescription(const RuleFileInfoImpl& info) {
  size_t sum = info.getNumAnnotations();
  for (size_t i = 0; i < info.getNumAttributes(); ++i)
    sum += std::wstring(info.getAttribute(i)->getName()).size() + info.getAttribute(i)->getNumAnnotations();
  for (size_t i = 0; i < info.getNumRules(); ++i)
    sum += std::wstring(info.getRule(i)->getName()).size() + info.getRule(i)->getNumParameters();
  return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool silenced = vrd::setLogLevel(vrd::LOG_NONE) == vrd::STATUS_OK;
  static_cast<void>(silenced);
  const std::vector<std::string_view> parts =
      vrdfuzz::splitInput(std::string_view(reinterpret_cast<const char*>(data), size), "\n@@import ");
  const auto imports = std::make_shared<ImportFiles>();
  for (size_t i = 1; i < parts.size(); ++i) {
    const size_t newline = parts[i].find('\n');
    if (newline == std::string_view::npos)
      continue;
    const std::string name(parts[i].substr(0, newline));
    const std::wstring uri = L"fuzz/" + util::toUTF16FromUTF8(percentEncodeUnreserved(name)) + L".srb";
    imports->mFiles.emplace(uri, std::string(parts[i].substr(newline + 1)));
  }
  SRBLoader::setStreamAdaptorSource([imports](const std::shared_ptr<vrdx::URI>&) { return imports; });

  SRB model;
  std::istringstream stream{std::string(parts.front())};
  try {
    model.link(stream, nullptr);
    model.load(L"fuzz/Main.srb", nullptr);
  } catch (const std::bad_alloc&) {
    // Memory exhaustion from a few bytes of input is a finding.
    throw;
  } catch (const std::exception&) {
    // Linking and loading throw on every failure (the reader's length checks
    // with std::length_error "byte vector too long" among them): a refused file.
  }
  volatile size_t sink = model.mRuleFileInfo ? readDescription(*model.mRuleFileInfo) : 0;
  static_cast<void>(sink);
  return 0;
}
