//===- core/rules/SRBDecoderFactory.cpp - Factory of the rule decoder -----===//
#include "core/rules/SRBDecoderFactory.h"

#include "core/rules/SRBDecoderImpl.h"

#include <string>
#include <vector>

namespace {

// Supplies the identity strings and extensions that the constructor passes to the base factory;
// create() then makes a new decoder on each call. These are namespace-scope objects, so no factory
// may be constructed before this unit's static initialization has run.
const std::wstring kSRBDecoderID = L"com.ostrell.vrd.core.SRBDecoder";
const std::wstring kSRBDecoderName = L"SRB Decoder";
const std::wstring kSRBDecoderDescription = L"SRB Byte Stream Reader";
const vrdx::FileExtensions kSRBDecoderExtensions(std::vector<std::wstring>{L".srb", L".class"});

} // namespace

SRBDecoderFactory::SRBDecoderFactory()
    : BuiltinDecoderFactory(vrd::CT_SRB, kSRBDecoderID, kSRBDecoderName, kSRBDecoderDescription,
                            kSRBDecoderExtensions) {}

SRBDecoderFactory::~SRBDecoderFactory() = default;

vrdx::Extension* SRBDecoderFactory::create() const {
  return new SRBDecoderImpl();
}
