//===- codecs/fbx/FBXSdkGuard.h - The object owner of one FBX output file ===//
#ifndef VRD_CODECS_FBX_FBXSDKGUARD_H
#define VRD_CODECS_FBX_FBXSDKGUARD_H

#include "codecs/fbx/fbxio/Manager.h"

#include <memory>

namespace fbx {

/// Owns the manager of the file being built, from its first scene write to
/// its export. It holds no lock: the encoder takes the FBX lock only inside
/// each of its calls, because a lock kept between encode calls would stall
/// the derivation workers that decode FBX assets for the next shape.
class FBXSdkGuard {
public:
  /// A new manager; an earlier one is destroyed first.
  void acquire();
  /// Destroys the manager and every object made in it.
  void release();

  fbxio::Manager* manager() const { return mManager.get(); }

private:
  std::unique_ptr<fbxio::Manager> mManager;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXSDKGUARD_H
