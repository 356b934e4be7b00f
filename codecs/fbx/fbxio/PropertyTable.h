//===- codecs/fbx/fbxio/PropertyTable.h - Properties70 with templates ------===//
#ifndef VRD_CODECS_FBX_FBXIO_PROPERTYTABLE_H
#define VRD_CODECS_FBX_FBXIO_PROPERTYTABLE_H

#include "codecs/fbx/fbxio/Matrix.h"
#include "codecs/fbx/fbxio/Record.h"

#include <string>
#include <string_view>
#include <vector>

namespace fbxio {

/// One P record: name, type text, label, flags ("A", "A+", "U", ...) and
/// its values.
struct PropertyEntry {
  std::string name;
  std::string type;
  std::string label;
  std::string flags;
  std::vector<Property> values;
};

/// The Properties70 of one object. A name missing here is looked up in the
/// defaults (the Definitions template of the object's type), then the
/// caller's fallback (the class default) applies.
class PropertyTable {
public:
  /// Reads the P records of a Properties70 record; malformed P records are
  /// skipped with a warning.
  static PropertyTable fromRecord(const Record* properties70, std::vector<std::string>& warnings);
  /// Sets the entries of a Properties70 record (null: none) into this table.
  void readRecord(const Record* properties70, std::vector<std::string>& warnings);
  /// The Properties70 record of the entries set here (not the defaults).
  Record toRecord() const;

  void setDefaults(const PropertyTable* defaults) { mDefaults = defaults; }
  const PropertyTable* defaults() const { return mDefaults; }

  /// Replaces or appends an entry.
  void set(PropertyEntry entry);
  void setNumber(const std::string& name, const std::string& type, double value, const std::string& flags = "A");
  void setVector(const std::string& name, const std::string& type, const Vec3& value, const std::string& flags = "A");
  void setInteger(const std::string& name, const std::string& type, int64_t value);
  void setText(const std::string& name, const std::string& type, const std::string& value);

  /// The entry of this table, else of the defaults; null when neither has it.
  const PropertyEntry* find(std::string_view name) const;
  bool hasOwn(std::string_view name) const;

  double number(std::string_view name, double fallback) const;
  int64_t integer(std::string_view name, int64_t fallback) const;
  Vec3 vector(std::string_view name, const Vec3& fallback) const;
  std::string text(std::string_view name, const std::string& fallback = {}) const;

  const std::vector<PropertyEntry>& entries() const { return mEntries; }

private:
  std::vector<PropertyEntry> mEntries;
  const PropertyTable* mDefaults = nullptr;
};

} // namespace fbxio

#endif
