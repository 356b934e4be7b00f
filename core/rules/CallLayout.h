//===- core/rules/CallLayout.h - Where a method's locals lie in a call -----===//
//
// A call pushes the default values of a method's locals beyond its arguments
// and maps every local slot into the typed columns of the operand stack; the
// return removes the locals again. All of that follows from the method's
// argument count, local kinds and slot count alone, so it is derived once per
// method (when the rule file is linked) instead of at every call: a call then
// copies the defaults and, only when the typed columns stand at other heights
// than at its frame record's last call, rewrites the slot table.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_CALLLAYOUT_H
#define VRD_CORE_RULES_CALLLAYOUT_H

#include <cstddef>
#include <cstdint>
#include <vector>

class CallLayout {
public:
  /// Kind of a local slot that holds nothing the method can load.
  static constexpr int8_t EMPTY_SLOT = -1;

  /// Derives the layout of a method with \p argumentCount arguments among the
  /// locals of \p kinds (0 int, 1 double, 2 object) in \p slotCount slots.
  /// Keeps the storage of an earlier layout, so that deriving again for a
  /// method of no more locals and slots allocates nothing.
  void derive(int32_t argumentCount, const std::vector<int32_t>& kinds, int32_t slotCount);

  /// Set by derive() when the call can take its common course: the record
  /// is not refused and every local beyond the arguments has a kind. A
  /// default-constructed layout describes no method and is not ready.
  bool mReady = false;
  /// Ready, with at most kShortRun defaults: the call pushes them as one
  /// run of fixed length.
  bool mShortRun = false;
  /// A record whose argument count is negative or exceeds its locals, or
  /// whose slot count is negative: the call refuses it before it touches
  /// the stack.
  bool mRefused = false;
  /// A local beyond the arguments has a kind other than 0, 1 or 2: the call
  /// pushes the defaults before it one by one and then refuses, since the
  /// return could not pop a local of no kind. The counts and slot tables
  /// below are not filled then.
  bool mUnknownDefaultKind = false;
  std::size_t mArgumentCount = 0;
  std::size_t mLocalCount = 0;
  /// For up to two arguments: their kinds as the two tags on top of the
  /// stack read in one 64-bit load, and the mask of the halves that hold
  /// an argument, so that a call compares them at once.
  uint64_t mLastTwoArgumentTags = 0;
  uint64_t mLastTwoArgumentMask = 0;
  /// The defaults a call pushes: their number and how many of each kind.
  /// Their tags are the method's local kinds from mArgumentCount on, their
  /// values int 0, double 0.0 and the null object.
  std::size_t mDefaultCount = 0;
  std::size_t mDefaultInts = 0;
  std::size_t mDefaultDoubles = 0;
  std::size_t mDefaultObjects = 0;
  /// The tags of up to kShortRun defaults, padded with int tags: a call
  /// copies the whole run in one move.
  static constexpr std::size_t kShortRun = 4;
  int32_t mShortDefaultTags[kShortRun] = {};
  /// How many locals of each kind, arguments included: what the return
  /// removes beneath the return value.
  std::size_t mLocalInts = 0;
  std::size_t mLocalDoubles = 0;
  std::size_t mLocalObjects = 0;
  /// Per local slot: the kind of the local whose value it indexes, or
  /// EMPTY_SLOT (a double's upper slot, a slot no local covers).
  std::vector<int8_t> mSlotKinds;
  /// Per local slot: how many locals of its kind lie above its local, so
  /// that its index in the typed column is that column's height after the
  /// call, minus one, minus this. Empty slots hold 0.
  std::vector<int64_t> mSlotDepths;
};

#endif // VRD_CORE_RULES_CALLLAYOUT_H
