//===- codecs/usd/usdio/ResolverContext.cpp - Contexts bound per thread ---===//
#include "codecs/usd/usdio/ResolverContext.h"

#include <deque>

namespace usdio {

namespace {

// Bound contexts of this thread, innermost last. A binder keeps its own
// copy, so a context may go away while it is bound; a deque keeps the
// outer ones in place while inner ones come and go.
thread_local std::deque<ResolverContext> tBound;

} // namespace

size_t ResolverContext::hash() const {
  size_t h = 0;
  for (const auto& o : mObjects)
    h = h * 1000003u ^ (o->type().hash_code() + 0x9e3779b9u + o->hash());
  return h;
}

std::string ResolverContext::getDebugString() const {
  std::string text = "[";
  for (size_t i = 0; i < mObjects.size(); ++i) {
    if (i != 0)
      text += ", ";
    text += mObjects[i]->debug();
  }
  return text + "]";
}

bool ResolverContext::operator==(const ResolverContext& other) const {
  if (mObjects.size() != other.mObjects.size())
    return false;
  for (size_t i = 0; i < mObjects.size(); ++i)
    if (mObjects[i]->type() != other.mObjects[i]->type() || !mObjects[i]->equals(*other.mObjects[i]))
      return false;
  return true;
}

bool ResolverContext::operator<(const ResolverContext& other) const {
  for (size_t i = 0; i < mObjects.size() && i < other.mObjects.size(); ++i) {
    const Holder& a = *mObjects[i];
    const Holder& b = *other.mObjects[i];
    if (a.type() != b.type())
      return a.type() < b.type();
    if (a.less(b))
      return true;
    if (b.less(a))
      return false;
  }
  return mObjects.size() < other.mObjects.size();
}

ResolverContextBinder::ResolverContextBinder(const ResolverContext& context) {
  tBound.push_back(context);
}

ResolverContextBinder::~ResolverContextBinder() {
  tBound.pop_back();
}

const ResolverContext* getCurrentResolverContext() {
  return tBound.empty() ? nullptr : &tBound.back();
}

} // namespace usdio
