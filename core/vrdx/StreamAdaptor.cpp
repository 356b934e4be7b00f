//===- core/vrdx/StreamAdaptor.cpp - vrdx::StreamAdaptor ------------------===//
#include "vrdx/StreamAdaptor.h"

#include "core/vrdx/NotImplemented.h"

namespace vrdx {

StreamAdaptor::~StreamAdaptor() = default;

void StreamAdaptor::resolve(std::vector<std::shared_ptr<Content>>& /*results*/, vrd::Cache* /*cache*/,
                            const std::wstring& /*key*/, vrd::ContentType /*contentType*/,
                            const ResolveMap* /*resolveMap*/, std::wstring& /*warnings*/) const {
  throwNotImplemented("vrdx::StreamAdaptor::resolve");
}

} // namespace vrdx
