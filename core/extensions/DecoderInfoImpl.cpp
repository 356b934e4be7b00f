//===- core/extensions/DecoderInfoImpl.cpp - Description of a decoder -----===//
#include "core/extensions/DecoderInfoImpl.h"

#include "core/extensions/DescriptionParts.h"
#include "core/xml/XMLWriter.h"

#include <ostream>

namespace vrd {

DecoderInfoImpl::DecoderInfoImpl(ContentType type, const std::wstring& id, const std::wstring& name,
                                 const std::wstring& description, const std::wstring& extensions, double merit,
                                 const char* icon, bool embeddedResources)
    : mType(type), mID(id), mName(name), mDescription(description), mExtensions(extensions), mMerit(merit),
      mEmbeddedResources(embeddedResources) {
  if (icon != nullptr)
    mIcons.assignSingle(icon);
}

DecoderInfoImpl::~DecoderInfoImpl() = default;

const wchar_t* DecoderInfoImpl::getID(Status* stat) const {
  return textWithStatus(mID, stat);
}

const wchar_t* DecoderInfoImpl::getName(Status* stat) const {
  return textWithStatus(mName, stat);
}

const wchar_t* DecoderInfoImpl::getDescription(Status* stat) const {
  return textWithStatus(mDescription, stat);
}

double DecoderInfoImpl::getMerit(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mMerit;
}

ContentType DecoderInfoImpl::getType(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mType;
}

const char* const* DecoderInfoImpl::getIcons(size_t* count, Status* stat) const {
  return iconsWithStatus(mIcons, count, stat);
}

const wchar_t* DecoderInfoImpl::getExtensions(Status* stat) const {
  return textWithStatus(mExtensions, stat);
}

bool DecoderInfoImpl::canHandleEmbeddedResources(Status* stat) const {
  setStatus(stat, STATUS_OK);
  return mEmbeddedResources;
}

char* DecoderInfoImpl::toXML(char* result, size_t* resultSize, Status* stat) const {
  return descriptionXML("DecoderInfoImpl::toXML", result, resultSize, stat, [this](std::ostream& os) {
    os << "<DecoderInfo>";
    writeXMLElement(os, "ID", mID);
    writeTypeElement(os, mType);
    writeXMLElement(os, "Name", mName);
    writeXMLElement(os, "Description", mDescription);
    writeXMLElement(os, "Extensions", mExtensions);
    writeMeritAndIcons(os, mMerit, mIcons);
    os << "\n\t<CanHandleEmbeddedResources>" << (mEmbeddedResources ? "true" : "false")
       << "</CanHandleEmbeddedResources>\n</DecoderInfo>";
  });
}

} // namespace vrd
