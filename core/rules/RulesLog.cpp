//===- core/rules/RulesLog.cpp - Error-level log lines of the rule reader -===//
#include "core/rules/RulesLog.h"

// Interim: the core's log formatter is not part of this build yet; the line
// is dropped until it is.
void logRulesError(const std::string& text) {
  (void)text;
}
