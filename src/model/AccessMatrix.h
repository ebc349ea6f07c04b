#pragma once
// Who can use what: none, read or write for every share of a file and every user of a list, with the
// step that decided each.
#include <optional>
#include <string>
#include <vector>

#include "AccessExplainer.h"

namespace vellicor {

enum class AccessLevel { None, Read, Write, CannotTell };

struct AccessCell {
    AccessLevel Level = AccessLevel::None;
    std::optional<AccessStep> Decided;  // the step that refused, or that made the share read only or writeable
};

struct AccessMatrixRow {
    std::string Share;
    std::vector<AccessCell> Cells;  // one per user, in the users' order
};

// The level an answer gives: none without a connection, write where writing is allowed, read where
// listing is, cannot tell where a step cannot.
AccessCell CellOf(const AccessAnswer& Answer);

AccessMatrixRow AccessRow(const ShareAccessSettings& Share, const std::vector<std::string>& Users, const ClientHost& From,
                          AccessSystem& System);

// The row of [homes]: what each user reaches by connecting to "homes", the user's own home share.
AccessMatrixRow HomesRow(const ShareAccessSettings& Homes, const std::vector<std::string>& Users, const ClientHost& From,
                         AccessSystem& System);

std::vector<AccessMatrixRow> AccessMatrix(const AccessReader& Reader, const std::vector<std::string>& Users,
                                          const ClientHost& From, AccessSystem& System);

const char* AccessWord(AccessLevel Level);

} // namespace vellicor
