//===- core/rules/RulesLog.h - Error-level log lines of the rule reader ---===//
#ifndef VRD_CORE_RULES_RULESLOG_H
#define VRD_CORE_RULES_RULESLOG_H

#include <string>

/// Writes \p text to the core's log at error level.
void logRulesError(const std::string& text);

#endif // VRD_CORE_RULES_RULESLOG_H
