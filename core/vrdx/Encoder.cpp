//===- core/vrdx/Encoder.cpp - vrdx::Encoder ------------------------------===//
#include "vrdx/Encoder.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFwd.h"

namespace vrdx {

Encoder::Encoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : mID(id), mOptions(options), mCallbacks(callbacks) {}

Encoder::~Encoder() = default;

void Encoder::init(GenerateContext& /*context*/) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, LogFormatter>("detected call to generic vrdx::Encoder::init()!");
}

bool Encoder::validate(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) const {
  return true;
}

void Encoder::encode(const std::vector<std::shared_ptr<Content>>& /*contents*/) {
  // The blanks differ from the other defaults on purpose: hosts match these texts.
  vrdx::LogFwd<1, vrd::LOG_WARNING, LogFormatter>("detected call to generic  vrdx::Encoder::encode()!");
}

void Encoder::encode(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, LogFormatter>("detected call to generic vrdx:: Encoder::encode()!");
}

void Encoder::finish(GenerateContext& /*context*/) {
  vrdx::LogFwd<1, vrd::LOG_WARNING, LogFormatter>("detected call to generic  vrdx::Encoder::finish()!");
}

} // namespace vrdx
