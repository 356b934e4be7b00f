//===- tests/codecs/registration/AllRowsControl.h - The every-row test area ===//
//
// The test area "registration_all_rows" binds every row of the table: a
// stream-adaptor factory "test.row.<n>" at each position but 8, and at 8 a
// call that records the manager it is given and a release step. Tests steer
// and observe it through this record.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_REGISTRATION_ALLROWSCONTROL_H
#define VRD_TESTS_CODECS_REGISTRATION_ALLROWSCONTROL_H

#include <string>
#include <vector>

namespace vrdx {
class ExtensionManager;
}

namespace allrows {

/// What the next construction at throwPosition throws.
enum class Throw { NOTHING, STD_EXCEPTION, INT };

struct Control {
  int throwPosition = 0;
  Throw what = Throw::NOTHING;
  /// Factories constructed so far, all positions.
  int constructed = 0;
  /// One entry per event: "call 8" (the row-8 call), "release 8".
  std::vector<std::string> events;
  /// The manager the row-8 call was given.
  vrdx::ExtensionManager* callManager = nullptr;
};

Control& control();

} // namespace allrows

#endif // VRD_TESTS_CODECS_REGISTRATION_ALLROWSCONTROL_H
