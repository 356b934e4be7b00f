//===- core/attributestore/AttribNameUtils.h - Attribute name rewrites ----===//
#ifndef VRD_CORE_ATTRIBUTESTORE_ATTRIBNAMEUTILS_H
#define VRD_CORE_ATTRIBUTESTORE_ATTRIBNAMEUTILS_H

#include "util/Version.h"

#include <array>
#include <string>

/// The two rewrites by which an attribute name that is not known is retried
/// in the spelling of compiled rule files of another form. Each rewrite is
/// applied to the name that was asked for, never to the result of another.
class AttribNameUtils {
public:
  /// Answers whether the rewrite applies to \p name for a rule file of
  /// compiler version \p version; when it does, \p rewritten receives the
  /// rewritten name (otherwise it is left as it was).
  using Rewrite = bool (*)(const std::wstring& name, std::wstring& rewritten, const util::Version& version);

  /// Style prefix: the name holds a "$" that is not its last character; the
  /// result is the text after the first "$".
  static bool rewriteStylePrefix(const std::wstring& name, std::wstring& rewritten, const util::Version& version);

  /// Import prefix: only for compiler versions below 1.2, the name holds a
  /// "." that is not its last character; the result is the text after the
  /// last ".".
  static bool rewriteImportPrefix(const std::wstring& name, std::wstring& rewritten, const util::Version& version);

  /// The rewrites in the order in which look-ups try them; a look-up stops
  /// at the first one that does not apply.
  static constexpr std::array<Rewrite, 2> REWRITES = {&rewriteStylePrefix, &rewriteImportPrefix};
};

#endif // VRD_CORE_ATTRIBUTESTORE_ATTRIBNAMEUTILS_H
