//===- codecs/fbx/FBXDecoder.cpp - Geometry and materials of FBX assets ---===//
#include "codecs/fbx/FBXDecoder.h"

#include "util/RuntimeErrorST.h"

namespace fbx {

void FBXDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& /*results*/, std::istream& /*stream*/,
                        vrd::Cache* /*cache*/, const std::wstring& /*key*/, const vrdx::ResolveMap* /*resolveMap*/,
                        std::wstring& /*warnings*/) {
  throw util::RuntimeErrorST("not implemented: FBXDecoder::decode");
}

} // namespace fbx
