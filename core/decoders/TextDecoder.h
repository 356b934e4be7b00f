//===- core/decoders/TextDecoder.h - Text files to string content ---------===//
#ifndef VRD_CORE_DECODERS_TEXTDECODER_H
#define VRD_CORE_DECODERS_TEXTDECODER_H

#include "core/decoders/BuiltinDecoderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/StringDecoder.h"

namespace vrdx {

/// Decodes a whole stream of text (UTF-8, or UTF-16 with byte-order mark) into
/// one CTString, cleaned as readCleanText describes. Stateless.
class TextDecoder final : public StringDecoder {
public:
  ~TextDecoder() override;
  /// Clears \p results and appends one CTString. Cache, key, resolve map and
  /// warnings are not used. Throws boost::locale::conv::conversion_error
  /// ("Conversion failed") for invalid UTF-8; \p results then stays empty.
  void decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const ResolveMap* resolveMap, std::wstring& warnings) override;
};

/// The factory of TextDecoder: id "com.ostrell.vrd.core.TextDecoder",
/// extension ".txt".
/// The extension manager makes it with new and owns it like any factory;
/// the Singleton base is not used by the core.
class TextDecoderFactory final : public BuiltinDecoderFactory, public Singleton<TextDecoderFactory> {
public:
  TextDecoderFactory();
  ~TextDecoderFactory() override;

  /// A new TextDecoder owned by the caller.
  Extension* create() const override;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_TEXTDECODER_H
