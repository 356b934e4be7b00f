//===- codecs/unreal/InstanceTransforms.cpp - Instances as Datasmith placements ===//
#include "codecs/unreal/InstanceTransforms.h"

#include "vrd/LogLevel.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <array>
#include <cmath>

namespace unreal {

namespace {

using WarningLog = vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>;
using Row = std::array<double, 3>;

double determinant4(const std::vector<double>& m) {
  // Expansion by 2x2 minors of the first two and the last two rows.
  const double s0 = m[0] * m[5] - m[4] * m[1];
  const double s1 = m[0] * m[6] - m[4] * m[2];
  const double s2 = m[0] * m[7] - m[4] * m[3];
  const double s3 = m[1] * m[6] - m[5] * m[2];
  const double s4 = m[1] * m[7] - m[5] * m[3];
  const double s5 = m[2] * m[7] - m[6] * m[3];
  const double c5 = m[10] * m[15] - m[14] * m[11];
  const double c4 = m[9] * m[15] - m[13] * m[11];
  const double c3 = m[9] * m[14] - m[13] * m[10];
  const double c2 = m[8] * m[15] - m[12] * m[11];
  const double c1 = m[8] * m[14] - m[12] * m[10];
  const double c0 = m[8] * m[13] - m[12] * m[9];
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Row cross(const Row& a, const Row& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Row normalized(const Row& a) {
  const double length = std::hypot(a[0], a[1], a[2]);
  return {a[0] / length, a[1] / length, a[2] / length};
}

double toFloat(double value) {
  return static_cast<double>(static_cast<float>(value));
}

// Keeps row k and makes rows i and j (the next two, cyclically) an
// orthonormal, right-handed completion: i from the identity row i (or j when
// that is row k's direction) made orthogonal to row k, j = k x i.
void completeFromOneRow(std::array<Row, 3>& r, int k) {
  const int i = (k + 1) % 3;
  const int j = (k + 2) % 3;
  for (int seedIndex : {i, j}) {
    Row seed{0, 0, 0};
    seed[static_cast<std::size_t>(seedIndex)] = 1.0;
    const double along = seed[0] * r[k][0] + seed[1] * r[k][1] + seed[2] * r[k][2];
    const Row rest{seed[0] - along * r[k][0], seed[1] - along * r[k][1], seed[2] - along * r[k][2]};
    if (std::hypot(rest[0], rest[1], rest[2]) > 0.5) {
      r[i] = normalized(rest);
      r[j] = cross(r[k], r[i]);
      return;
    }
  }
}

// Rows of zero length get a direction that keeps R a rotation: one from the
// cross product of the other two, two from the identity rows made
// orthogonal to the remaining one, three the identity.
void completeRows(std::array<Row, 3>& r, const std::array<bool, 3>& zero) {
  const int zeros = int(zero[0]) + int(zero[1]) + int(zero[2]);
  if (zeros == 3) {
    r = {Row{1, 0, 0}, Row{0, 1, 0}, Row{0, 0, 1}};
  } else if (zeros == 2) {
    completeFromOneRow(r, zero[0] ? (zero[1] ? 2 : 1) : 0);
  } else if (zeros == 1) {
    const int i = zero[0] ? 0 : zero[1] ? 1 : 2;
    const Row c = cross(r[(i + 1) % 3], r[(i + 2) % 3]);
    if (std::hypot(c[0], c[1], c[2]) > 1e-12)
      r[i] = normalized(c);
    else // the other two are parallel: only one direction is known
      completeFromOneRow(r, (i + 1) % 3);
  }
}

} // namespace

DatasmithTransform toDatasmithTransform(const std::vector<double>& m) {
  DatasmithTransform record;
  bool finite = m.size() >= 16;
  for (std::size_t i = 0; finite && i < 16; ++i)
    finite = std::isfinite(m[i]);
  if (!finite) {
    WarningLog("Unreal encoder: an instance transformation that is not 16 finite numbers is written as the identity");
    return record;
  }
  const double det = determinant4(m);
  // A flat instance (determinant 0) keeps the sign of an unmirrored one.
  const double sigma = det < 0 ? -1.0 : 1.0;
  std::array<double, 3> s{};
  std::array<Row, 3> r{};
  std::array<bool, 3> zero{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Row a{m[4 * i], m[4 * i + 1], m[4 * i + 2]};
    s[i] = std::hypot(a[0], a[1], a[2]);
    zero[i] = !(s[i] > 0.0) || std::isinf(s[i]);
    if (!zero[i])
      r[i] = {sigma * a[0] / s[i], sigma * a[1] / s[i], sigma * a[2] / s[i]};
  }
  completeRows(r, zero);

  double x = 0, y = 0, z = 0, w = 1;
  const double t = r[0][0] + r[1][1] + r[2][2];
  if (t > 0) {
    const double S = 2.0 * std::sqrt(t + 1.0);
    w = S / 4;
    x = (r[2][1] - r[1][2]) / S;
    y = (r[0][2] - r[2][0]) / S;
    z = (r[1][0] - r[0][1]) / S;
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    const double S = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
    x = S / 4;
    w = (r[2][1] - r[1][2]) / S;
    y = (r[0][1] + r[1][0]) / S;
    z = (r[0][2] + r[2][0]) / S;
  } else if (r[1][1] > r[2][2]) {
    const double S = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
    y = S / 4;
    w = (r[0][2] - r[2][0]) / S;
    x = (r[0][1] + r[1][0]) / S;
    z = (r[1][2] + r[2][1]) / S;
  } else {
    const double S = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
    z = S / 4;
    w = (r[1][0] - r[0][1]) / S;
    x = (r[0][2] + r[2][0]) / S;
    y = (r[1][2] + r[2][1]) / S;
  }
  const double values[10] = {
      x, z, y, w, 100.0 * m[12], 100.0 * m[14], 100.0 * m[13], sigma * s[0], sigma * s[2], sigma * s[1]};
  for (int i = 0; i < 4; ++i)
    record.rotation[i] = toFloat(values[i]);
  for (int i = 0; i < 3; ++i) {
    record.translation[i] = toFloat(values[4 + i]);
    record.scale[i] = toFloat(values[7 + i]);
  }
  return record;
}

bool HierarchicalActorKey::operator<(const HierarchicalActorKey& other) const {
  if (geometry.get() != other.geometry.get())
    return std::less<const vrdx::Geometry*>()(geometry.get(), other.geometry.get());
  const std::size_t n = std::min(materials.size(), other.materials.size());
  for (std::size_t i = 0; i < n; ++i)
    if (materials[i].get() != other.materials[i].get())
      return std::less<const vrdx::Material*>()(materials[i].get(), other.materials[i].get());
  return materials.size() < other.materials.size();
}

ActorRef HierarchicalActors::find(const HierarchicalActorKey& key) const {
  const auto found = mIndex.find(key);
  return found == mIndex.end() ? nullptr : mEntries[found->second].second;
}

void HierarchicalActors::add(const HierarchicalActorKey& key, const ActorRef& actor) {
  if (mIndex.emplace(key, mEntries.size()).second)
    mEntries.emplace_back(key, actor);
}

void InstanceGroups::add(const ActorRef& actor, const vrdx::EncodePreparator::FinalizedInstance& instance) {
  const auto [position, inserted] = mIndex.emplace(actor.get(), mGroups.size());
  if (inserted)
    mGroups.emplace_back(actor, std::vector<vrdx::EncodePreparator::FinalizedInstance>());
  mGroups[position->second].second.push_back(instance);
}

InstanceGroups addInstancesToHierarchicalActors(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                                                InstanceActorOperations& encoder, const ActorRef& parent,
                                                HierarchicalActors& actors) {
  InstanceGroups groups;
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    if (instance.getPrototypeIndex() == vrdx::EncodePreparator::FinalizedInstance::NO_PROTOTYPE_INDEX)
      continue;
    const DatasmithTransform transform = toDatasmithTransform(instance.getTransformation());
    const HierarchicalActorKey key{instance.getGeometry(), instance.getMaterials()};
    groups.add(encoder.findOrCreateHismActor(key, instance, transform, parent, actors), instance);
  }
  return groups;
}

void createInstanceMeshActors(const std::vector<vrdx::EncodePreparator::FinalizedInstance>& instances,
                              InstanceActorOperations& encoder, std::vector<ActorRef>& actors) {
  for (const vrdx::EncodePreparator::FinalizedInstance& instance : instances) {
    if (instance.getPrototypeIndex() == vrdx::EncodePreparator::FinalizedInstance::NO_PROTOTYPE_INDEX)
      continue;
    actors.push_back(encoder.createInstanceMeshActor(instance, toDatasmithTransform(instance.getTransformation())));
  }
}

} // namespace unreal
