//===- core/rules/SRBDecoderImpl.cpp - The core's compiled rule decoder ---===//
#include "core/rules/SRBDecoderImpl.h"

#include "core/rules/SRBImpl.h"

#include "util/StringConversion.h"
#include "vrdx/LogFwd.h"

#include <exception>

// Links the stream into a fresh model and then loads its imports, a step that is skipped when
// linking throws. Both catch blocks fall through to the final push_back, so callers detect failure
// through mDecodeError.
void SRBDecoderImpl::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                            vrd::Cache* /*cache*/, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                            std::wstring& /*warnings*/) {
  // The downcast holds because create() builds an SRBImpl.
  const std::shared_ptr<vrdx::SRB> content = vrdx::SRB::create();
  ::SRB& model = *static_cast<SRBImpl&>(*content).getModel();
  try {
    model.link(stream, nullptr);
    model.load(key, resolveMap);
  } catch (const std::exception& e) {
    // Passing the message as an argument keeps percent signs in it from being read as format
    // directives.
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string("%1%")) % e.what();
    model.mDecodeError = util::toUTF16FromOSNarrow(e.what());
  } catch (...) {
    vrdx::LogFormatter(vrd::LOG_ERROR, std::string("SRB file could not be decoded."));
    model.mDecodeError = L"SRB file could not be decoded.";
  }
  results.push_back(content);
}
