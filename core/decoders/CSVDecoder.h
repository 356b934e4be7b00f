//===- core/decoders/CSVDecoder.h - CSV files to table content ------------===//
#ifndef VRD_CORE_DECODERS_CSVDECODER_H
#define VRD_CORE_DECODERS_CSVDECODER_H

#include "core/decoders/BuiltinDecoderFactory.h"
#include "vrdx/Singleton.h"
#include "vrdx/TableDecoder.h"

namespace vrdx {

/// Decodes a whole stream of text (read as TextDecoder reads it) into one
/// Table: trailing line feeds dropped, the delimiter detected among ",", ";",
/// tab, blank and "=", one row per line, quoted cells honoured (see
/// CSVSplitter.h). The empty text gives 0 rows, 0 columns and no cells.
/// Stateless.
class CSVDecoder final : public TableDecoder {
public:
  ~CSVDecoder() override;
  /// Clears \p results and appends one Table. Cache, key, resolve map and
  /// warnings are not used. Throws boost::locale::conv::conversion_error
  /// ("Conversion failed") for invalid UTF-8; \p results then stays empty.
  void decode(std::vector<std::shared_ptr<Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const ResolveMap* resolveMap, std::wstring& warnings) override;
};

/// The factory of CSVDecoder: id "com.ostrell.vrd.core.CSVDecoder",
/// extensions ".csv" and ".srlmat".
/// The extension manager makes it with new and owns it like any factory;
/// the Singleton base is not used by the core.
class CSVDecoderFactory final : public BuiltinDecoderFactory, public Singleton<CSVDecoderFactory> {
public:
  CSVDecoderFactory();
  ~CSVDecoderFactory() override;

  /// A new CSVDecoder owned by the caller.
  Extension* create() const override;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_CSVDECODER_H
