//===- fuzz/RuleFileFuzzer.cpp - Compiled rule files and their imports ----===//
//
// Input: the main rule file, then for each import file the separator
// "\n@@import ", the class name, a line feed and the file's bytes. The loader
// finds the imports through its stream-adaptor seam under "fuzz/<name>.srb";
// the merged description is read in full. Every method of a file that links
// has passed the bytecode verifier, and the interpreter runs it without its
// per-instruction checks: each one is run once, over arguments of its kinds.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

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

/// Runs each verified method of \p model (at most a few dozen) once over
/// arguments of its local kinds; backward jumps and calls end a run.
void runVerifiedMethods(SRB& model) {
  constexpr std::size_t kMostRuns = 48;
  std::size_t runs = 0;
  const auto instance = std::make_shared<Object>(&model);
  for (const auto& method : model.mMethods) {
    if (!method->mVerified || runs++ == kMostRuns)
      continue;
    Processor processor(std::make_shared<DerivationContext>(), false, false, nullptr);
    processor.mShapeStack.push(std::make_unique<Shape>());
    processor.requestCancel();
    OperandStack& stack = processor.mOperandStack;
    for (int32_t k = 0; k < method->mArgumentCount && static_cast<std::size_t>(k) < method->mLocalKinds.size(); ++k) {
      const int32_t kind = method->mLocalKinds[static_cast<std::size_t>(k)];
      if (kind == OperandStack::INT)
        stack.pushInt(1);
      else if (kind == OperandStack::DOUBLE)
        stack.pushDouble(2.5);
      else if (k == 0 && !method->mIsStatic)
        stack.pushObject(instance);
      else
        stack.pushObject(StackObject());
    }
    try {
      processor.callMethod(*method);
      processor.interpret();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // A run-time error ends the run: what rule code may do.
    }
  }
}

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
    runVerifiedMethods(model);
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
