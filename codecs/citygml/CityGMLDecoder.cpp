//===- codecs/citygml/CityGMLDecoder.cpp - Geometry of CityGML documents --===//
#include "codecs/citygml/CityGMLDecoder.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace citygml {

void CityGMLDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& /*results*/, std::istream& /*stream*/,
                            vrd::Cache* /*cache*/, const std::wstring& /*key*/, const vrdx::ResolveMap* /*resolveMap*/,
                            std::wstring& /*warnings*/) {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: CityGMLDecoder::decode");
}

} // namespace citygml
