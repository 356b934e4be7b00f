//===- core/occlusion/OcclusionSetImpl.cpp - The core's occlusion sets ----===//
#include "core/occlusion/OcclusionSetImpl.h"

#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "vrdx/LogFwd.h"

#include <locale>
#include <sstream>
#include <vector>

namespace vrd {

// Puts an inter-shape occluder behind the public set interface: create hands the caller a new set
// to own, toXML and dispose pass their work to mOccluder, and fromSet leads from the public type
// back to this one. Exceptions raised in create, toXML and dispose are turned into a status
// instead of reaching the caller.
OcclusionSet* OcclusionSet::create(Status* stat) {
  if (stat)
    *stat = STATUS_OK;
  try {
    return new OcclusionSetImpl();
  } catch (...) {
    statusFromCurrentException("vrd::OcclusionSet::create", stat);
    return nullptr;
  }
}

} // namespace vrd

OcclusionSetImpl::~OcclusionSetImpl() = default;

char* OcclusionSetImpl::toXML(char* result, size_t* resultSize, vrd::Status* stat) const {
  try {
    std::ostringstream os;
    // Keeps numbers free of the global locale, which could bring a decimal comma or digit grouping
    // into the XML.
    os.imbue(std::locale::classic());
    os << "<OcclusionSet>";
    mOccluder.writeXML(os);
    os << "\n</OcclusionSet>";
    // A text cut to the buffer is no error here, unlike in toXMLDocument.
    vrd::copyToStringBuffer(os.str(), result, resultSize, nullptr);
    if (stat)
      *stat = vrd::STATUS_OK;
  } catch (...) {
    vrd::statusFromCurrentException("OcclusionSetImpl::toXML", stat);
  }
  return result;
}

vrd::Status OcclusionSetImpl::dispose(const uint64_t* handles, size_t count) {
  try {
    // A null array with a count of 0 passes on and becomes an empty list.
    if (handles == nullptr && count > 0) {
      vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>(
          "OcclusionSetImpl::dispose: no handle array for %1% handles") %
          count;
      return vrd::STATUS_ARGUMENTS_MISMATCH;
    }
    mOccluder.dispose(std::vector<uint64_t>(handles, handles + count));
    return vrd::STATUS_OK;
  } catch (...) {
    return vrd::statusFromCurrentException("OcclusionSetImpl::dispose", nullptr);
  }
}

OcclusionSetImpl* OcclusionSetImpl::fromSet(vrd::OcclusionSet* set) {
  return dynamic_cast<OcclusionSetImpl*>(set);
}

const OcclusionSetImpl* OcclusionSetImpl::fromSet(const vrd::OcclusionSet* set) {
  return dynamic_cast<const OcclusionSetImpl*>(set);
}
