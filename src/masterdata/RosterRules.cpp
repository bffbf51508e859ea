/*
 * Answers the roster grid's questions with single queries: whether a [User] row has the name, the
 * distinct work-type names, and how many rows of RecordTable, jcheng and Payfor carry a worker's
 * name. Each query here runs on the shared ShareDM->ADOQueryTemp1, so read a result before the
 * next call reuses that query.
 */
#include "RosterRules.h"

#include "ChangeLogSchema.h"
#include "Query.h"
#include "ShareDM.h"
#include "ShareDMUnit.h"

using namespace Qt::StringLiterals;

bool RosterRules::nameTaken(const QString& name)
{
    Query& users = ShareDM->ADOQueryTemp1;
    OpenQuery(users, u"Select * from [User] where UserName=?"_s, {name});
    return users.recordCount() > 0;
}

QStringList RosterRules::workTypeNames()
{
    return DistinctValues(u"[Counter]"_s, u"CounterName"_s);
}

namespace {

// Reads the first column of the first row, which for a count(*) statement is the single count. The
// name is bound as the one parameter.
int count(const QString& sql, const QString& name)
{
    Query& rows = ShareDM->ADOQueryTemp1;
    OpenQuery(rows, sql, {name});
    return rows.value(0, 0).toInt();
}

} // namespace

void RosterRules::openRoster(Query& roster)
{
    OpenTable(roster, u"User"_s, u"Select * from [User]"_s);
}

WorkerRows RosterRules::rowsOf(const QString& name)
{
    // Only payroll rows with PayforEnable true are counted; other Payfor rows are not part of the
    // count.
    return {count(u"select count(*) from RecordTable where RecordUser=?"_s, name),
            count(u"select count(*) from jcheng where jchengUser=?"_s, name),
            count(u"select count(*) from Payfor where payforUser=? and PayforEnable=True"_s, name)};
}

WorkerRows RosterRules::unpaidWorkOf(const QString& name)
{
    using ChangeLogSchema::closedCovers;
    // The payroll count stays 0 here, so any() on the result depends only on the unclosed entries
    // and rewards.
    return {
        count(u"select count(*) from RecordTable where RecordUser=? and not "_s +
                  closedCovers(u"RecordRecordDate"_s),
              name),
        count(u"select count(*) from jcheng where jchengUser=? and not "_s + closedCovers(u"jchengDate"_s),
              name),
        0};
}
