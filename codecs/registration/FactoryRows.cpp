//===- codecs/registration/FactoryRows.cpp - Rows bound by the codec areas ===//
#include "codecs/registration/FactoryRows.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace codecs {

void FactoryRows::bindFactory(int position, FactoryInstance instance) {
  if (instance == nullptr)
    throw std::invalid_argument("factory table row " + std::to_string(position) + " bound to nothing");
  add({position, instance, nullptr, nullptr});
}

void FactoryRows::bindCall(int position, RegisterCall call, ReleaseStep release) {
  if (call == nullptr)
    throw std::invalid_argument("factory table row " + std::to_string(position) + " bound to nothing");
  add({position, nullptr, call, release});
}

void FactoryRows::add(const Binding& binding) {
  if (binding.position < FIRST_POSITION || binding.position > LAST_POSITION)
    throw std::invalid_argument("factory table has no row " + std::to_string(binding.position));
  for (const Binding& known : mBindings)
    if (known.position == binding.position)
      throw std::invalid_argument("factory table row " + std::to_string(binding.position) + " is bound twice");
  mBindings.push_back(binding);
}

std::vector<FactoryRows::Binding> FactoryRows::sorted() const {
  std::vector<Binding> result = mBindings;
  std::sort(result.begin(), result.end(), [](const Binding& a, const Binding& b) { return a.position < b.position; });
  return result;
}

} // namespace codecs
