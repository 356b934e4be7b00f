//===- core/derivation/LocalEdits.h - The tree of the host's local edits --===//
//
// A local edit addresses one element of a split or one repetition of a
// repeat: the path of a shape in the shape tree followed by the path of a
// tracker node of its run. The host's edit keys are decoded into a prefix
// tree whose nodes name exact indices, index ranges or any index; a key ends
// at a node that carries the edited values.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_LOCALEDITS_H
#define VRD_CORE_DERIVATION_LOCALEDITS_H

#include "core/derivation/LocalEditValues.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One level of a local-edit path. The root's kind is none of the three and
/// matches anything.
struct LocalEditNode {
  static constexpr int32_t kAnyIndex = 0;
  static constexpr int32_t kIndexRange = 1;
  static constexpr int32_t kExactIndex = 2;
  static constexpr int32_t kRoot = 3;

  int32_t mKind = kRoot;
  /// The exact index, or the range's lower bound.
  int32_t mLower = 0;
  /// The range's upper bound.
  int32_t mUpper = 0;
  /// Present where a key ends.
  std::unique_ptr<LocalEditValues> mValues;
  /// The next level of the path, in decoding order.
  std::vector<std::unique_ptr<LocalEditNode>> mChildren;
  /// Holder of the first rule-level level below this node; its own kind is
  /// never looked at.
  std::unique_ptr<LocalEditNode> mRuleLevel;
};

namespace LocalEdits {

/// The prefix every local-edit attribute key of an initial shape begins with.
extern const wchar_t* const kKeyPrefix;

/// Inserts the rule-level path "(0);" after the last ';' when the key has no
/// rule-level part (the character before that ';' is not ')'). A key without
/// ';' comes back unchanged. Never throws.
std::wstring normalizeKey(const std::wstring& key);

/// Walks \p key (prefix included) into the tree below \p root, creating the
/// missing nodes, and answers the node where it ends, which then has a
/// values record; \p name receives the attribute name after the last ';'.
/// Answers null for a malformed key; nodes made before the fault was seen
/// stay, without values.
LocalEditNode* decodeKey(LocalEditNode& root, const std::wstring& key, std::wstring& name);

/// The nodes that address the element at \p shapePath (the shape's path in
/// the shape tree) and \p nodePath (the tracker node's path in its run):
/// exact and range matches of a level before any-index ones, and among the
/// former a later child's before an earlier child's. With an empty
/// \p nodePath the rule-level nodes below the shape's node are the results,
/// or one null entry when it has none. Never throws except std::bad_alloc.
std::vector<const LocalEditNode*> match(const LocalEditNode& root, const std::vector<uint32_t>& shapePath,
                                        const std::vector<uint32_t>& nodePath);

/// Reads an integer the way "%d" does: leading blanks, an optional sign,
/// at least one digit, the rest ignored. False when no digit follows or the
/// value does not fit 32 bits.
bool readLeadingInt(const std::wstring& text, int32_t& value);

} // namespace LocalEdits

#endif // VRD_CORE_DERIVATION_LOCALEDITS_H
