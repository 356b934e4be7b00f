//===- core/encoders/CoreEncoderFactory.cpp - Core encoder descriptions ---===//
#include "core/encoders/CoreEncoderFactory.h"

#include "core/encoders/CoreEncoderBase.h"

#include "util/RuntimeErrorST.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StringEnum.h"

namespace vrdx {

// Builds the EncoderInfo of a core encoder from its description: identity first, then the default
// options, then the annotation that lists the values of errorHandling.
const vrd::EncoderInfo* makeCoreEncoderInfo(const CoreEncoderDescription& description) {
  EncoderInfoBuilder builder;
  builder.setType(description.type);
  builder.setID(description.id);
  builder.setName(description.name);
  builder.setDescription(description.description);

  const VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> options(vrd::AttributeMapBuilder::create());
  if (!options)
    throw util::RuntimeErrorST("cannot make the default options of a core encoder");
  CoreEncoderBase::addErrorHandlingOption(options);
  // With a null outputName the defaults hold no "name" key, and reading it from them with
  // readStringOption would throw.
  if (description.outputName != nullptr)
    (void)options->setString(L"name", description.outputName);
  // Calling an empty std::function throws std::bad_function_call, and the occlusion encoder's
  // description passes an empty one.
  if (description.addFurtherOptions)
    description.addFurtherOptions(options);
  builder.setDefaultOptions(options->createAttributeMap());

  StringEnum errorHandling;
  CoreEncoderBase::getErrorHandlingEnum(errorHandling);
  // The annotator works on the builder, so it has to be applied before create makes the info.
  EncodeOptionsAnnotator annotator(builder);
  annotator.setEnumerants(L"errorHandling", errorHandling);
  return builder.create();
}

} // namespace vrdx
