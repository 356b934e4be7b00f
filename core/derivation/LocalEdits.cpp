//===- core/derivation/LocalEdits.cpp - The tree of the host's local edits ===//
#include "core/derivation/LocalEdits.h"

namespace LocalEdits {

// Decodes local-edit keys into a prefix tree and looks up the nodes that address a given element.
// decodeKey normalizes a key, splits its path into tokens and walks them down from the root,
// stepping into mRuleLevel at a token that opens with '(' and through mChildren otherwise. match
// joins shape path and node path and descends the same tree, crossing into mRuleLevel exactly
// where the shape path ends. The results are plain pointers into the tree, so they are valid only
// while it lives.
const wchar_t* const kKeyPrefix = L"/shapeTree/localEdits/";

std::wstring normalizeKey(const std::wstring& key) {
  const size_t last = key.rfind(L';');
  // The test for position 0 keeps key[last - 1] inside the string. A path "0;1;height" becomes
  // "0;1;(0);height", while "0;(1);height" comes back as it is.
  if (last == std::wstring::npos || last == 0 || key[last - 1] == L')')
    return key;
  std::wstring normalized = key;
  normalized.insert(last + 1, L"(0);");
  return normalized;
}

static bool isBlank(wchar_t c) {
  // The blanks "%d" skips, without asking the locale.
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool readLeadingInt(const std::wstring& text, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  if (i >= text.size() || text[i] < L'0' || text[i] > L'9')
    return false;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - L'0');
    // Testing after each digit keeps the 64-bit sum from overflowing on long input. One more than
    // INT32_MAX is let through here so that "-2147483648" can be read; the same digits without the
    // minus fail the test below.
    if (magnitude > int64_t(INT32_MAX) + 1)
      return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX)
    return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

static bool readRange(const std::wstring& token, int32_t& lower, int32_t& upper) {
  if (token.size() < 2 || token.front() != L'[' || token.back() != L']')
    return false;
  const std::wstring inside = token.substr(1, token.size() - 2);
  const size_t colon = inside.find(L':');
  // Exactly one colon is accepted: "[2:5]" yields 2 and 5, "[1:2:3]" is refused.
  if (colon == std::wstring::npos || inside.find(L':', colon + 1) != std::wstring::npos)
    return false;
  return readLeadingInt(inside.substr(0, colon), lower) && readLeadingInt(inside.substr(colon + 1), upper);
}

static LocalEditNode* childFor(LocalEditNode& parent, int32_t kind, int32_t lower, int32_t upper) {
  for (const auto& child : parent.mChildren) {
    if (child->mKind != kind)
      continue;
    // Bounds play no part for an any-index node, so one parent has at most one such child. Reusing
    // an equal node makes keys with a common path share their nodes.
    if (kind == LocalEditNode::kAnyIndex || (child->mLower == lower && child->mUpper == upper))
      return child.get();
  }
  auto child = std::make_unique<LocalEditNode>();
  child->mKind = kind;
  child->mLower = lower;
  child->mUpper = upper;
  parent.mChildren.push_back(std::move(child));
  return parent.mChildren.back().get();
}

static std::vector<std::wstring> splitPath(const std::wstring& path) {
  std::vector<std::wstring> tokens;
  std::wstring token;
  for (wchar_t c : path) {
    if (c == L';' || c == L'.') {
      if (!token.empty())
        tokens.push_back(std::move(token));
      // A moved-from string has no specified content, so it is cleared before the next token.
      // Empty tokens are dropped, so "0;;1" gives just "0" and "1".
      token.clear();
    } else {
      token.push_back(c);
    }
  }
  if (!token.empty())
    tokens.push_back(std::move(token));
  return tokens;
}

LocalEditNode* decodeKey(LocalEditNode& root, const std::wstring& key, std::wstring& name) {
  const std::wstring prefix = kKeyPrefix;
  if (key.compare(0, prefix.size(), prefix) != 0)
    return nullptr;
  const std::wstring normalized = normalizeKey(key);
  const size_t last = normalized.rfind(L';');
  if (last == std::wstring::npos || last < prefix.size())
    return nullptr;
  const std::vector<std::wstring> tokens = splitPath(normalized.substr(prefix.size(), last - prefix.size()));
  if (tokens.empty())
    return nullptr;

  LocalEditNode* current = &root;
  LocalEditNode* remembered = nullptr;
  for (size_t t = 0; t < tokens.size(); ++t) {
    std::wstring token = tokens[t];
    if (token.front() == L'(') {
      token.erase(0, 1);
      // Keeps the shape-level node, to which the walk returns once the parenthesis closes.
      remembered = current;
      if (!current->mRuleLevel)
        current->mRuleLevel = std::make_unique<LocalEditNode>();
      current = current->mRuleLevel.get();
    }
    bool closes = false;
    if (!token.empty() && token.back() == L')') {
      token.pop_back();
      // A ')' needs an open '(' before it; remembered is null at the start and again after a group
      // that more tokens follow.
      if (remembered == nullptr)
        return nullptr;
      closes = true;
    }
    int32_t lower = 0;
    int32_t upper = 0;
    int32_t kind;
    if (readLeadingInt(token, lower))
      kind = LocalEditNode::kExactIndex;
    else if (!token.empty() && token.front() == L'*')
      kind = LocalEditNode::kAnyIndex;
    else if (readRange(token, lower, upper))
      kind = LocalEditNode::kIndexRange;
    else
      return nullptr;
    current = childFor(*current, kind, lower, upper);
    // After a closed group the path goes on from the shape level: in "0;(1);2;(0)" the 2 becomes a
    // child of the node for 0, not of rule-level node 1. On the last token the walk stays at the
    // rule-level node, since the key ends there.
    if (closes && t + 1 < tokens.size()) {
      current = remembered;
      remembered = nullptr;
    }
  }
  // A second key ending at this node finds the record already there, so the values set earlier are
  // kept.
  if (!current->mValues)
    current->mValues = std::make_unique<LocalEditValues>();
  name = normalized.substr(last + 1);
  return current;
}

namespace {

struct Matcher {
  std::vector<uint32_t> mPath; ///< shape path, then node path
  size_t mShapeLength;
  size_t mNodeLength;

  void matchChildren(const LocalEditNode& parent, size_t depth, std::vector<const LocalEditNode*>& results) const {
    for (const auto& child : parent.mChildren) {
      std::vector<const LocalEditNode*> childResults;
      int32_t wildcards = 0;
      matchNode(*child, false, depth, childResults, wildcards);
      // The counter is fresh per child and counts that child's own step only, as deeper levels use
      // their own. For element 3 and children 3, *, [2:4] in this order, the results are [2:4], 3,
      // *.
      if (wildcards == 0)
        results.insert(results.begin(), childResults.begin(), childResults.end());
      else
        results.insert(results.end(), childResults.begin(), childResults.end());
    }
  }

  void matchNode(const LocalEditNode& node, bool isRoot, size_t depth, std::vector<const LocalEditNode*>& results,
                 int32_t& wildcards) const {
    if (!isRoot) {
      // The index is in range because a node's children are visited only while depth is below the
      // path's length.
      const uint32_t e = mPath[depth];
      switch (node.mKind) {
      case LocalEditNode::kAnyIndex: ++wildcards; break;
      case LocalEditNode::kIndexRange:
        if (e < static_cast<uint32_t>(node.mLower) || e > static_cast<uint32_t>(node.mUpper))
          return;
        break;
      case LocalEditNode::kExactIndex:
        if (e != static_cast<uint32_t>(node.mLower))
          return;
        break;
      default: break;
      }
      ++depth;
    }
    if (depth == mPath.size()) {
      if (mNodeLength != 0) {
        results.push_back(&node);
      } else if (node.mRuleLevel && !node.mRuleLevel->mChildren.empty()) {
        for (const auto& child : node.mRuleLevel->mChildren)
          results.push_back(child.get());
      } else {
        // The null entry tells a shape node without rule-level children apart from no shape node
        // at all, which leaves the results empty.
        results.push_back(nullptr);
      }
      return;
    }
    // The shape path is used up but node path remains, so only the rule level may continue;
    // ordinary children here would address deeper shapes.
    if (depth == mShapeLength) {
      if (node.mRuleLevel)
        matchChildren(*node.mRuleLevel, depth, results);
      return;
    }
    matchChildren(node, depth, results);
  }
};

} // namespace

std::vector<const LocalEditNode*> match(const LocalEditNode& root, const std::vector<uint32_t>& shapePath,
                                        const std::vector<uint32_t>& nodePath) {
  Matcher matcher;
  matcher.mPath = shapePath;
  matcher.mPath.insert(matcher.mPath.end(), nodePath.begin(), nodePath.end());
  matcher.mShapeLength = shapePath.size();
  matcher.mNodeLength = nodePath.size();
  std::vector<const LocalEditNode*> results;
  int32_t wildcards = 0;
  matcher.matchNode(root, true, 0, results, wildcards);
  return results;
}

} // namespace LocalEdits
