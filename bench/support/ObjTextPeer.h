//===- bench/support/ObjTextPeer.h - The OBJ text writer as a peer --------===//
//
// Encoders whose benchmark names the OBJ text writer as the peer write the
// same finalized instances with it into callbacks that drop the text.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_SUPPORT_OBJTEXTPEER_H
#define VRD_BENCH_SUPPORT_OBJTEXTPEER_H

#include "codecs/common/OutputStreams.h"
#include "codecs/obj/OBJWriter.h"
#include "support/NullCallbacks.h"
#include "vrdx/EncodePreparator.h"

#include <cstdint>
#include <string>
#include <vector>

namespace benchsupport {

/// Drops text but counts its characters.
class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  uint64_t characters = 0;
  vrd::Status write(uint64_t, const wchar_t* text) override {
    characters += std::char_traits<wchar_t>::length(text);
    return vrd::STATUS_OK;
  }
};

/// The header and every mesh of \p instances as OBJ text (one group
/// "grid", material "material"); answers the characters written.
inline uint64_t writeObjTextPeer(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances) {
  CountingCallbacks callbacks;
  common::SimpleOutputCallbackOStream<wchar_t, 0> out(&callbacks, 1);
  obj::writeOBJHeader(out, L"bench", L"Thu Jan  1 00:00:00 1970", nullptr);
  obj::writeOBJMeshes(
      out, instances, obj::OBJTextSettings(),
      [](const auto&, size_t, obj::OBJMeshNames& names) {
        names.group = L"grid";
        names.material = L"material";
      },
      nullptr);
  out.flush();
  return callbacks.characters;
}

} // namespace benchsupport

#endif
