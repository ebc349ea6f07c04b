/*
 * Boils the full explanation of a user's access to a share down to one level and the step that
 * accounts for it, and lays these out as a table of shares against users. AccessMatrix makes a row
 * for each share the reader lists; each row asks ExplainAccess once per user and passes the answer
 * to CellOf. The cells follow the order of the users handed in, so a caller pairs them by index.
 */
#include "AccessMatrix.h"

#include "AccessHomes.h"

namespace vellicor {

namespace {

// Gives the earliest such step in the order the answer holds them, as a copy that outlives the
// answer.
std::optional<AccessStep> FirstWith(const AccessAnswer& answer, AccessVerdict verdict, bool connectOnly) {
    for (const AccessStep& step : answer.Steps)
        // Whether the share shows in the list decides neither connecting, reading nor writing.
        if (step.Verdict == verdict && (!connectOnly || step.ForConnect) && step.Step != "browseable") return step;
    return std::nullopt;
}

std::optional<AccessStep> Named(const AccessAnswer& answer, const std::string& name) {
    for (const AccessStep& step : answer.Steps)
        if (step.Step == name) return step;
    return std::nullopt;
}

} // namespace

AccessCell CellOf(const AccessAnswer& Answer) {
    AccessCell cell;
    // The connection is tested first, since read and write rights mean nothing without it. The
    // level keeps its default, None.
    if (Answer.Connect == Tri::No) {
        cell.Decided = FirstWith(Answer, AccessVerdict::Refused, true);
    } else if (Answer.Connect == Tri::CannotTell) {
        cell.Level = AccessLevel::CannotTell;
        cell.Decided = FirstWith(Answer, AccessVerdict::CannotTell, true);
    } else if (Answer.Write == Tri::Yes) {
        cell.Level = AccessLevel::Write;
        cell.Decided = Named(Answer, "read only");
    } else if (Answer.Write == Tri::CannotTell || Answer.Read == Tri::CannotTell) {
        cell.Level = AccessLevel::CannotTell;
        // Steps about reading and writing count here, as the connection itself is already granted.
        cell.Decided = FirstWith(Answer, AccessVerdict::CannotTell, false);
    } else {
        cell.Level = Answer.Read == Tri::Yes ? AccessLevel::Read : AccessLevel::None;
        // Writing is refused by now, so even a Read cell carries a refusal: the first one
        // recorded, if there is one.
        cell.Decided = FirstWith(Answer, AccessVerdict::Refused, false);
    }
    return cell;
}

AccessMatrixRow AccessRow(const ShareAccessSettings& Share, const std::vector<std::string>& Users, const ClientHost& From,
                          AccessSystem& System) {
    AccessMatrixRow row{Share.Share, {}};
    row.Cells.reserve(Users.size());
    // The question leaves WrongPassword at false, so the table shows what users get with their own
    // passwords.
    for (const std::string& user : Users) row.Cells.push_back(CellOf(ExplainAccess(Share, {user, From}, System)));
    return row;
}

AccessMatrixRow HomesRow(const ShareAccessSettings& Homes, const std::vector<std::string>& Users, const ClientHost& From,
                         AccessSystem& System) {
    AccessMatrixRow row{Homes.Share, {}};
    row.Cells.reserve(Users.size());
    // The settings differ from user to user here, so the home share is made anew for each cell,
    // while the row keeps the section's name.
    for (const std::string& user : Users) row.Cells.push_back(CellOf(ExplainAccess(HomeShareOf(Homes, user, System), {user, From}, System)));
    return row;
}

std::vector<AccessMatrixRow> AccessMatrix(const AccessReader& Reader, const std::vector<std::string>& Users,
                                          const ClientHost& From, AccessSystem& System) {
    std::vector<AccessMatrixRow> rows;
    for (const std::string& share : Reader.Shares())
        rows.push_back(IsHomesName(share) ? HomesRow(Reader.Settings(share), Users, From, System)
                                          : AccessRow(Reader.Settings(share), Users, From, System));
    return rows;
}

const char* AccessWord(AccessLevel Level) {
    switch (Level) {
    case AccessLevel::None: return "none";
    case AccessLevel::Read: return "read";
    case AccessLevel::Write: return "write";
    case AccessLevel::CannotTell: break;
    }
    return "cannot tell";
}

} // namespace vellicor
