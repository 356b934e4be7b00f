//===- codecs/alembic/PropertySets.h - Shape, material and report properties ===//
#ifndef VRD_CODECS_ALEMBIC_PROPERTYSETS_H
#define VRD_CODECS_ALEMBIC_PROPERTYSETS_H

#include "codecs/alembic/AlembicEncoderContext.h"
#include "codecs/alembic/abcio/Objects.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrd {
class AttributeMapBuilder;
class InitialShape;
} // namespace vrd
namespace vrdx {
class Material;
class Reports;
} // namespace vrdx

namespace alembic {

/// "pkObjectAttributes" (the "/enc/metaData/" attributes and "pkOID") and
/// "pkRuleAttributes" (seed, rule file, start rule, then the attributes
/// whose keys do not begin with "/") under \p parent.
void writeInitialShapeProperties(const abcio::OCompoundProperty& parent, const vrd::InitialShape& initialShape);

/// The values of \p keys in \p material, in list order, by their types;
/// textures and undefined keys are left out.
void copyShaderAttributes(vrd::AttributeMapBuilder& builder, const vrdx::Material& material,
                          const std::vector<std::wstring>& keys);

/// The compound "material": the shader's values, the file names of the
/// material's textures ("" for those the run did not write) and "shader";
/// the attributes are built once per distinct material.
void writeMaterialProperties(const abcio::OCompoundProperty& parent, const std::shared_ptr<vrdx::Material>& material,
                             const TextureFileNames& textures, MaterialAttributes& cache);

/// The compound "reports"; nothing for an empty pointer. String reports
/// ending in ";" are lists: bool, float64 or string arrays.
void writeReportProperties(const abcio::OCompoundProperty& parent, const std::shared_ptr<vrdx::Reports>& reports);

/// One array per report key, one element per entry of \p reports (0, false
/// or "" where an entry does not report the key), directly under \p parent.
void writeElementReportArrays(const abcio::OCompoundProperty& parent,
                              const std::vector<std::shared_ptr<vrdx::Reports>>& reports);

/// A report list's part as a number: leading blanks skipped, the longest
/// numeric prefix of the "C" locale taken; none without a prefix or out of
/// the double range.
std::optional<double> parseReportNumber(const std::string& part);

} // namespace alembic

#endif // VRD_CODECS_ALEMBIC_PROPERTYSETS_H
