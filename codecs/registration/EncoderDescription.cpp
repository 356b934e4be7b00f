//===- codecs/registration/EncoderDescription.cpp - Building an encoder's description ===//
#include "codecs/registration/EncoderDescription.h"

#include "codecs/registration/CreatorParts.h"
#include "codecs/registration/FactoryTable.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <stdexcept>
#include <string>

namespace codecs {

const vrd::EncoderInfo* buildEncoderDescription(int position, const FormatPart& format) {
  const FactoryTableRow& row = factoryTableRow(position);
  if (row.kind != FactoryKind::ENCODER)
    throw std::invalid_argument("factory table row " + std::to_string(position) + " is no encoder");
  const CreatorPart& creator = creatorPart(position);

  vrdx::EncoderInfoBuilder builder;
  builder.setType(row.type);
  builder.setID(row.id);
  builder.setName(row.name);
  builder.setDescription(row.description);
  builder.setExtensions(row.fileExtensions());
  builder.setIcon(row.icon);

  {
    vrd::Status status = vrd::STATUS_OK;
    const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> options(vrd::AttributeMapBuilder::create(&status));
    if (!options)
      throw vrdx::StatusException(status);
    if (creator.writeDefaults != nullptr)
      creator.writeDefaults(*options);
    if (format.writeDefaults != nullptr)
      format.writeDefaults(*options);
    const vrd::AttributeMap* defaults = options->createAttributeMapAndReset(&status);
    if (defaults == nullptr)
      throw vrdx::StatusException(status);
    builder.setDefaultOptions(defaults);
  }

  if (format.makeValidator != nullptr)
    builder.setValidator(format.makeValidator(row.fileExtensions()));

  {
    vrdx::EncodeOptionsAnnotator annotator(builder);
    if (creator.annotate != nullptr)
      creator.annotate(annotator);
    if (format.annotate != nullptr)
      format.annotate(annotator, builder);
  }
  return builder.create();
}

} // namespace codecs
