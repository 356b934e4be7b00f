//===- codecs/fbx/fbxio/PropertyTable.cpp - Properties70 with templates ----===//
#include "codecs/fbx/fbxio/PropertyTable.h"

namespace fbxio {

// Keeps one object's named, typed properties and converts them to and from a Properties70 record.
// Reading and the typed setters both end in set(), which keeps one entry per name. The typed
// getters go through find(), which tries the defaults table before the caller's fallback applies.
// The defaults are held by pointer and not owned, so that table must outlive the ones that refer
// to it.
PropertyTable PropertyTable::fromRecord(const Record* properties70, std::vector<std::string>& warnings) {
  PropertyTable table;
  table.readRecord(properties70, warnings);
  return table;
}

// Entries already in the table stay unless the record names them again, so repeated reads merge;
// when a name repeats, the last P wins.
void PropertyTable::readRecord(const Record* properties70, std::vector<std::string>& warnings) {
  if (properties70 == nullptr)
    return;
  for (const Record& p : properties70->children) {
    if (p.name != "P")
      continue;
    // The four leading values are the entry's texts, so a P with exactly four is kept and gets an
    // empty value list.
    if (p.properties.size() < 4) {
      warnings.push_back("P record with " + std::to_string(p.properties.size()) + " values skipped");
      continue;
    }
    PropertyEntry entry;
    entry.name = std::string(p.properties[0].asString());
    entry.type = std::string(p.properties[1].asString());
    entry.label = std::string(p.properties[2].asString());
    entry.flags = std::string(p.properties[3].asString());
    entry.values.assign(p.properties.begin() + 4, p.properties.end());
    set(std::move(entry));
  }
}

Record PropertyTable::toRecord() const {
  Record record("Properties70");
  for (const PropertyEntry& entry : mEntries) {
    // The reference from add() holds only until the next add() on the same record, so the values
    // are appended before the loop moves on.
    Record& p =
        record.add("P", {Property(entry.name), Property(entry.type), Property(entry.label), Property(entry.flags)});
    p.properties.insert(p.properties.end(), entry.values.begin(), entry.values.end());
  }
  return record;
}

// Overwriting in place keeps the entry's position, and with it the order that toRecord() writes.
void PropertyTable::set(PropertyEntry entry) {
  for (PropertyEntry& own : mEntries)
    if (own.name == entry.name) {
      own = std::move(entry);
      return;
    }
  mEntries.push_back(std::move(entry));
}

void PropertyTable::setNumber(const std::string& name, const std::string& type, double value,
                              const std::string& flags) {
  set({name, type, "", flags, {Property(value)}});
}

void PropertyTable::setVector(const std::string& name, const std::string& type, const Vec3& value,
                              const std::string& flags) {
  set({name, type, "", flags, {Property(value[0]), Property(value[1]), Property(value[2])}});
}

void PropertyTable::setInteger(const std::string& name, const std::string& type, int64_t value) {
  set({name, type, "", "", {Property(static_cast<int32_t>(value))}});
}

void PropertyTable::setText(const std::string& name, const std::string& type, const std::string& value) {
  set({name, type, "", "", {Property(value)}});
}

// The result points into the owning table's vector, so a later set() on that table can invalidate
// it.
const PropertyEntry* PropertyTable::find(std::string_view name) const {
  for (const PropertyEntry& entry : mEntries)
    if (entry.name == name)
      return &entry;
  return mDefaults != nullptr ? mDefaults->find(name) : nullptr;
}

bool PropertyTable::hasOwn(std::string_view name) const {
  for (const PropertyEntry& entry : mEntries)
    if (entry.name == name)
      return true;
  return false;
}

double PropertyTable::number(std::string_view name, double fallback) const {
  const PropertyEntry* entry = find(name);
  if (entry == nullptr || entry->values.empty() || entry->values[0].isArray())
    return fallback;
  return entry->values[0].asDouble();
}

int64_t PropertyTable::integer(std::string_view name, int64_t fallback) const {
  const PropertyEntry* entry = find(name);
  if (entry == nullptr || entry->values.empty() || entry->values[0].isArray())
    return fallback;
  // A value not stored as an integer is cast, which drops the fraction: 2.7 gives 2.
  return entry->values[0].isInteger() ? entry->values[0].asInt64() : static_cast<int64_t>(entry->values[0].asDouble());
}

Vec3 PropertyTable::vector(std::string_view name, const Vec3& fallback) const {
  const PropertyEntry* entry = find(name);
  // Fewer than three values give the whole fallback; stored and fallback components are not mixed.
  if (entry == nullptr || entry->values.size() < 3)
    return fallback;
  return {entry->values[0].asDouble(), entry->values[1].asDouble(), entry->values[2].asDouble()};
}

std::string PropertyTable::text(std::string_view name, const std::string& fallback) const {
  const PropertyEntry* entry = find(name);
  if (entry == nullptr || entry->values.empty())
    return fallback;
  return std::string(entry->values[0].asString());
}

} // namespace fbxio
