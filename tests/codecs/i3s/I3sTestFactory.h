//===- tests/codecs/i3s/I3sTestFactory.h - The real encoder under a test id
#ifndef VRD_TESTS_CODECS_I3S_I3STESTFACTORY_H
#define VRD_TESTS_CODECS_I3S_I3STESTFACTORY_H

#include "codecs/i3s/I3SOptions.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/VRDUtils.h"

#include <string>

namespace vrdtest {

/// Makes \p Encoder (the I3S encoder or a class of the test over it) under
/// \p id, with the encoder's default options and errorFallback on.
template <class Encoder> class I3sTestFactory : public vrdx::EncoderFactory {
public:
  explicit I3sTestFactory(const std::wstring& id) : EncoderFactory(describe(id)) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new Encoder(getID(), options, callbacks);
  }

private:
  static const vrd::EncoderInfo* describe(const std::wstring& id) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(id);
    builder.setType(vrd::CT_GEOMETRY);
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> defaults(vrd::AttributeMapBuilder::create());
    (void)defaults->setBool(L"errorFallback", true);
    setI3SEncoderDefaultOptions(*defaults);
    builder.setDefaultOptions(defaults->createAttributeMap());
    return builder.createAndReset();
  }
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_I3STESTFACTORY_H
