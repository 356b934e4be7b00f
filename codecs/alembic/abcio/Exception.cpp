//===- codecs/alembic/abcio/Exception.cpp - Refusals of the writer layer --===//
#include "codecs/alembic/abcio/Exception.h"

namespace abcio {

Exception::Exception(const std::string& what) : std::runtime_error(what) {}
Exception::~Exception() = default;

} // namespace abcio
