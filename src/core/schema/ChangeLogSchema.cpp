/*
 * Builds, as SQL text, the triggers that keep closed periods unchanged and the change log that
 * records inserts, updates and deletes of the logged tables. Each comes in two forms: SQLite
 * triggers for the file and PostgreSQL trigger functions for the server. Words turns a table
 * definition into the expressions each store needs: a value as text, a null-safe difference test,
 * a row's "Field=value" list, and the insert into ChangeLog. The version and session functions put
 * these into statements; server column references are lowercased, file ones keep the definitions'
 * spelling. titledFields and serverTitledFunction swap field names in such lists for display
 * titles, on the client and in the server.
 */
#include "ChangeLogSchema.h"

#include "TableDefinitions.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ChangeLogSchema {

namespace {

// The tables with a date that a closed period covers.
struct GuardedTable
{
    QString table;
    QString dateColumn;
};
// Both tables get closed-period triggers from fileGuards and serverGuards, and version 4 rewrites
// their update rule; the date column is the day a row belongs to, tested against ClosedPeriod.
const QList<GuardedTable> GuardedTables{{u"RecordTable"_s, u"RecordRecordDate"_s},
                                        {u"jcheng"_s, u"jchengDate"_s}};

// The tables whose rows name a worker, and the column that does.
const QList<std::pair<QString, QString>> NamedWorkerTables{
    {u"RecordTable"_s, u"RecordUser"_s}, {u"jcheng"_s, u"jchengUser"_s}, {u"Payfor"_s, u"payforUser"_s}};

// An empty result means the table names no worker: loggedChange then logs every change, and
// serverVersion4 leaves that table's log function as it was. Example: "Counter" gives "".
QString workerColumnOf(const QString& table)
{
    for (const auto& [named, column] : NamedWorkerTables)
        if (named == table)
            return column;
    return {};
}

// The log line's expressions in each store's words.
class Words
{
public:
    // From version 5 on, the server names the session's own account and keeps bulk writes out of
    // the log only with a token the program's own functions make.
    explicit Words(bool server, bool accountsAreRoles = false)
        : m_server(server), m_accountsAreRoles(accountsAreRoles)
    {}

    QString column(const QString& row, const QString& name) const
    {
        // Example: column("new", "RecordUser") is "new.recorduser" on the server and
        // "new.RecordUser" in the file.
        return row + u'.' + (m_server ? name.toLower() : name);
    }
    QString text(const QString& value) const
    {
        // Concatenating a null yields null in both stores, so every value passes through here: a
        // null becomes '' instead of blanking the whole log line.
        return m_server ? u"coalesce(%1::text, '')"_s.arg(value) : u"ifnull(%1, '')"_s.arg(value);
    }
    // A field's value as the line shows it: numbers without a trailing ".0", as the lists show them.
    QString shown(const QString& row, const ColumnDefinition& field) const
    {
        const QString value = column(row, field.name);
        // Only the file needs this. printf('%.15g') writes 12.0 as "12" and 12.5 as "12.5", and a
        // null still shows as ''.
        if (field.kind == ColumnKind::Number && !m_server)
            return u"iif(%1 is null, '', printf('%.15g', %1))"_s.arg(value);
        return text(value);
    }
    // As the line shows them: an empty value and no value are alike.
    QString differs(const QString& a, const QString& b) const
    {
        // Both operators are the null-safe forms of <>. Since each side is first made text, null
        // against '' counts as unchanged.
        return u"%1 %2 %3"_s.arg(text(a), m_server ? u"is distinct from"_s : u"is not"_s, text(b));
    }
    // Fields are parted by "；", so a list cell shows as many of them as fit.
    QString separator() const { return u"'；'"_s; }
    // rtrim strips every trailing '；', here the separator that each changed field carries after
    // itself.
    QString trimmed(const QString& lines) const { return u"rtrim(%1, %2)"_s.arg(lines, separator()); }

    // "Column=value" of a row's columns other than its key.
    QString allFields(const TableDefinition& table, const QString& row) const
    {
        QStringList lines;
        for (const ColumnDefinition& field : table.columns)
            if (field.kind != ColumnKind::Key)
                lines << u"'%1=' || %2"_s.arg(field.name, shown(row, field));
        // Example: for key K and columns A and B the result reads "A=1；B=x". The key is left out
        // because LogKey holds it.
        return lines.join(u" || %1 || "_s.arg(separator()));
    }
    // The changed columns only, as they were (row "old") or are (row "new").
    QString changedFields(const TableDefinition& table, const QString& row) const
    {
        QStringList lines;
        for (const ColumnDefinition& field : table.columns) {
            const QString old = column(u"old"_s, field.name);
            const QString now = column(u"new"_s, field.name);
            // Each column, the key included, adds its piece and separator only when it differs.
            // Example: with only B changed from x to y, row old gives "B=x；", trimmed to "B=x",
            // and row new gives "B=y".
            lines << u"case when %1 then '%2=' || %3 || %4 else '' end"_s.arg(differs(old, now), field.name,
                                                                              shown(row, field), separator());
        }
        return trimmed(lines.join(u" || "_s));
    }
    QString anyChanged(const TableDefinition& table) const
    {
        QStringList tests;
        for (const ColumnDefinition& field : table.columns)
            tests << differs(column(u"old"_s, field.name), column(u"new"_s, field.name));
        // True when any column, the key included, differs by the text test above.
        return u"("_s + tests.join(u" or "_s) + u')';
    }

    // The update only carries the row to the worker's new name: nothing else changes, the old
    // name is gone from the roster and the new one is on it.
    QString renameFollows(const TableDefinition& table, const QString& workerColumn) const
    {
        QStringList tests;
        for (const ColumnDefinition& field : table.columns)
            if (field.name != workerColumn)
                tests << u"not (%1)"_s.arg(
                    differs(column(u"old"_s, field.name), column(u"new"_s, field.name)));
        const QString roster = m_server ? ServerTableName(u"User"_s) : u"main.[User]"_s;
        const QString username = m_server ? u"username"_s : u"UserName"_s;
        // Four conditions hold together: the worker column differs, every other column tests
        // unchanged, the old name is on no roster row and the new name is on one. A row carried by
        // a roster rename, which runs after the roster row changed, meets all four. Editing the
        // worker of a single entry does not, while the old name is still listed.
        return u"(%1 and %2 and not exists (select 1 from %3 where %4 = %5) and exists (select 1 from %3 "
               u"where %4 = %6))"_s.arg(
                   differs(column(u"old"_s, workerColumn), column(u"new"_s, workerColumn)),
                   tests.join(u" and "_s), roster, username, column(u"old"_s, workerColumn),
                   column(u"new"_s, workerColumn));
    }

    // An update worth a log line: something changed, and, from version 4 on, not only the worker's
    // name following a rename in the roster (the roster's own line tells that).
    QString loggedChange(const TableDefinition& table, bool renamesFollow) const
    {
        const QString workerColumn = workerColumnOf(table.name);
        // Without renamesFollow, or for a table that names no worker, any difference makes a line.
        if (!renamesFollow || workerColumn.isEmpty())
            return anyChanged(table);
        return anyChanged(table) + u" and not "_s + renameFollows(table, workerColumn);
    }

    QString insertLine(const LoggedTable& logged, const QString& action, const QString& key,
                       const QString& old, const QString& now) const
    {
        const QString time = logTime(m_server);
        // The file reads the account from the connection's qirvo_session row. The server calls
        // qirvo_account() when accounts are roles; otherwise it reads the setting qirvo.account,
        // where true gives null when unset, coalesced to ''.
        const QString account = !m_server ? u"(select Account from qirvo_session)"_s
                                : m_accountsAreRoles
                                    ? u"qirvo_account()"_s
                                    : u"coalesce(current_setting('qirvo.account', true), '')"_s;
        const QString table = m_server ? ServerTableName(u"ChangeLog"_s) : u"ChangeLog"_s;
        // Kind, action and table go in as quoted literals, and the key goes through text(), so a
        // null key is logged as ''. Old and now arrive as ready expressions.
        return u"insert into %1 (LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, LogOld, LogNew) "
               u"values (%2, %3, '%4', '%5', '%6', %7, %8, %9)"_s.arg(
                   table, time, account, logged.kind, action, logged.table, text(key), old, now);
    }

private:
    bool m_server;
    bool m_accountsAreRoles;
};

} // namespace

QString logTime(bool server)
{
    // Both give local time as "YYYY-MM-DD HH:MM:SS" text, so lines from the file and from the
    // server read alike.
    return server ? u"to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"_s
                  : u"strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"_s;
}

QString closedOverlaps(const QString& start, const QString& end)
{
    // Inclusive overlap: a closed period that starts on or before end and ends on or after start.
    // Example: a period closed from 1 to 31 March overlaps 25 March to 5 April, but not 1 to 5
    // April.
    return u"exists (select 1 from ClosedPeriod where ClosedStart <= %1 and ClosedEnd >= %2)"_s.arg(end,
                                                                                                    start);
}

QString closedCovers(const QString& day)
{
    // Both bounds are included, so the closing's first and last days count as closed.
    return u"exists (select 1 from ClosedPeriod where %1 between ClosedStart and ClosedEnd)"_s.arg(day);
}

const QList<LoggedTable>& loggedTables()
{
    // Each entry gives the table, the text written to LogKind, and the column whose value goes to
    // LogKey; for Price that is PriceCounter, and for User the name.
    static const QList<LoggedTable> tables{
        {u"RecordTable"_s, u"计件记录"_s, u"RecordIndex"_s}, {u"jcheng"_s, u"奖惩"_s, u"jchengIndex"_s},
        {u"Payfor"_s, u"工资表"_s, u"PayforIndex"_s},        {u"Counter"_s, u"工种"_s, u"CounterIndex"_s},
        {u"Price"_s, u"工价"_s, u"PriceCounter"_s},          {u"User"_s, u"员工"_s, u"UserName"_s},
    };
    return tables;
}

namespace {

QString fileRefuse(const QString& marker)
{
    return u"begin select raise(abort, '%1'); end"_s.arg(marker);
}

} // namespace

QStringList fileGuards()
{
    QStringList statements;
    const QString refuse = fileRefuse(ClosedPeriodMarker);
    for (const GuardedTable& guarded : GuardedTables) {
        const QString oldDay = closedCovers(u"old."_s + guarded.dateColumn);
        const QString newDay = closedCovers(u"new."_s + guarded.dateColumn);
        // For each guarded table, an insert is refused on a closed day and a delete when the old
        // day is closed. An update is refused when the old or the new day is closed, so a row is
        // neither moved into nor out of a closed period.
        statements << u"create trigger %1ClosedInsert before insert on [%1] when %2 %3"_s.arg(guarded.table,
                                                                                              newDay, refuse)
                   << u"create trigger %1ClosedUpdate before update on [%1] when %2 or %3 %4"_s.arg(
                          guarded.table, oldDay, newDay, refuse)
                   << u"create trigger %1ClosedDelete before delete on [%1] when %2 %3"_s.arg(guarded.table,
                                                                                              oldDay, refuse);
    }
    return statements;
}

QStringList serverGuards()
{
    QStringList statements;
    for (const GuardedTable& guarded : GuardedTables) {
        const QString table = guarded.table.toLower();
        // One function per table, named from the lowercased table, e.g. qirvo_closed_recordtable.
        // The old row is checked unless inserting, and the new one unless deleting. A before
        // trigger must return the row to let the write go on: new for insert and update, old for
        // delete.
        statements << uR"(create function qirvo_closed_%1() returns trigger language plpgsql as $$
begin
  if TG_OP <> 'INSERT' then
    if %2 then raise exception '%3'; end if;
  end if;
  if TG_OP <> 'DELETE' then
    if %4 then raise exception '%3'; end if;
    return new;
  end if;
  return old;
end $$)"_s.arg(table, closedCovers(u"old."_s + guarded.dateColumn), ClosedPeriodMarker,
                      closedCovers(u"new."_s + guarded.dateColumn))
                   << u"create trigger qirvo_closed before insert or update or delete on %1 for each row "
                      u"execute function qirvo_closed_%2()"_s.arg(ServerTableName(guarded.table), table);
    }
    return statements;
}

namespace {

// The log function of a table; from version 4 on, a row that only follows its worker's new name
// is no line of its own: the roster's rename is the one line. From version 5 on it runs as the
// schema's owner, since no account writes the log itself, and is quiet only for the token.
QString serverLogFunction(const LoggedTable& logged, bool renamesFollow, bool accountsAreRoles = false)
{
    const Words words(true, accountsAreRoles);
    const TableDefinition& table = TableNamed(logged.table);
    // When the session sets qirvo.quiet to '1', the function returns before writing any line. The
    // second argument true gives null instead of an error when the setting is absent.
    QString quiet = u"coalesce(current_setting('qirvo.quiet', true), '') = '1'"_s;
    QString definer;
    if (accountsAreRoles) {
        // The payroll's rows are the one table a clerk's own payroll generation writes quietly.
        const QString scopes = logged.table == u"Payfor" ? u"'payroll', 'all'"_s : u"'all'"_s;
        // With roles, only a non-empty setting equal to a token that qirvo_quiet_token makes for
        // one of the table's scopes silences the log. Payfor accepts the 'payroll' and 'all'
        // scopes; every other table accepts only 'all'.
        quiet =
            u"coalesce(current_setting('qirvo.quiet', true), '') <> '' and "
            u"current_setting('qirvo.quiet', true) in (select qirvo_quiet_token(s) from unnest(array[%1]) "
            u"as s)"_s.arg(scopes);
        // security definer runs the function with its owner's rights, and the fixed search_path
        // makes the names inside resolve in public and pg_temp.
        definer = u" security definer set search_path = public, pg_temp"_s;
    }
    // The slots are: %1 the lowercased table, %2 the insert line with all new fields, %3 the
    // update test, %4 the update line with changed fields old and new, %5 the delete line with all
    // old fields, %6 the quiet test, %7 the definer clause. Only deletes reach the else branch,
    // because the trigger fires only on insert, update and delete. An after trigger's return value
    // is ignored, hence null.
    return uR"(create or replace function qirvo_log_%1() returns trigger language plpgsql%7 as $$
begin
  if %6 then return null; end if;
  if TG_OP = 'INSERT' then
    %2;
  elsif TG_OP = 'UPDATE' then
    if %3 then %4; end if;
  else
    %5;
  end if;
  return null;
end $$)"_s.arg(logged.table.toLower(),
               words.insertLine(logged, u"新增"_s, words.column(u"new"_s, logged.keyColumn), u"''"_s,
                                words.allFields(table, u"new"_s)),
               words.loggedChange(table, renamesFollow),
               words.insertLine(logged, u"修改"_s, words.column(u"new"_s, logged.keyColumn),
                                words.changedFields(table, u"old"_s), words.changedFields(table, u"new"_s)),
               words.insertLine(logged, u"删除"_s, words.column(u"old"_s, logged.keyColumn),
                                words.allFields(table, u"old"_s), u"''"_s),
               quiet, definer);
}

} // namespace

QStringList serverLogTriggers()
{
    QStringList statements;
    // Here renamesFollow is false, so every differing update makes a line. Each logged table gets
    // its function plus an after-row trigger qirvo_log that calls it by name.
    for (const LoggedTable& logged : loggedTables())
        statements << serverLogFunction(logged, false)
                   << u"create trigger qirvo_log after insert or update or delete on %1 for each row "
                      u"execute function qirvo_log_%2()"_s.arg(ServerTableName(logged.table),
                                                               logged.table.toLower());
    return statements;
}

QStringList fileSession()
{
    const Words words(false);
    // One row per connection holds the account and the quiet flag. The insert adds it only to an
    // empty table, so rerunning keeps the values already set.
    QStringList statements{
        u"create temp table if not exists qirvo_session (Account text, Quiet integer)"_s,
        u"insert into qirvo_session select '', 0 where not exists (select 1 from qirvo_session)"_s};
    // Setting Quiet to 1 silences every file log trigger of this connection at once, since each
    // has this test in its when clause.
    const QString loud = u"(select Quiet from qirvo_session) = 0"_s;
    for (const LoggedTable& logged : loggedTables()) {
        const TableDefinition& table = TableNamed(logged.table);
        // The slots are: %1 table, %2 operation, %3 when clause, %4 the log insert. Temp triggers
        // live with this connection and watch main's table, and if not exists makes rerunning
        // harmless.
        const QString trigger =
            u"create temp trigger if not exists qirvo_log_%1_%2 after %2 on main.[%1] when %3 "
            u"begin %4; end"_s;
        statements
            << trigger.arg(logged.table, u"insert"_s, loud,
                           words.insertLine(logged, u"新增"_s, words.column(u"new"_s, logged.keyColumn),
                                            u"''"_s, words.allFields(table, u"new"_s)))
            << trigger.arg(logged.table, u"update"_s, loud + u" and "_s + words.loggedChange(table, true),
                           words.insertLine(logged, u"修改"_s, words.column(u"new"_s, logged.keyColumn),
                                            words.changedFields(table, u"old"_s),
                                            words.changedFields(table, u"new"_s)))
            << trigger.arg(logged.table, u"delete"_s, loud,
                           words.insertLine(logged, u"删除"_s, words.column(u"old"_s, logged.keyColumn),
                                            words.allFields(table, u"old"_s), u"''"_s));
    }
    return statements;
}

namespace {

// A closing made before paid copies were kept gets one from the payroll rows of exactly its range
// still listed; those rows then leave the working list, as a closing now takes them off it.
QStringList paidCopiesOfEarlierClosings(const QString& closedPeriod, const QString& paidPayroll,
                                        const QString& payfor)
{
    QStringList columns;
    for (const QString& column : PaidPayrollCopiedColumns())
        columns << u"p."_s + column;
    // The copy must run first. It takes enabled payroll rows whose start and end equal a closed
    // range exactly, in PayforIndex order. The update then disables every enabled row that
    // overlaps any closed period, which would leave nothing to copy if run first. A row only
    // partly inside a closed period is disabled without a copy.
    return {u"insert into %1 (PaidStart, PaidEnd, %2) select c.ClosedStart, c.ClosedEnd, %3 from %4 as c "
            u"join %5 as p on p.PayforEnable = 1 and p.payforStartDate = c.ClosedStart and "
            u"p.payforEndDate = c.ClosedEnd order by p.PayforIndex"_s.arg(
                paidPayroll, PaidPayrollCopiedColumns().join(u", "_s), columns.join(u", "_s), closedPeriod,
                payfor),
            u"update %1 set PayforEnable = 0 where PayforEnable = 1 and %2"_s.arg(
                payfor, closedOverlaps(payfor + u".payforStartDate"_s, payfor + u".payforEndDate"_s))};
}

// Earlier versions held a new work type in the database while its editor was open, coded "mark"
// and without a name; one left by a program that was killed then is no work type.
QStringList strayPlaceholdersGone(const QString& counter, const QString& price)
{
    // The price delete finds its rows through the stray counters, so it must run while those still
    // exist. "Mark" or "MARK" match too, and a null name counts as empty.
    const QString stray = u"lower(CounterSerial) = 'mark' and coalesce(CounterName, '') = ''"_s;
    return {u"delete from %1 where PriceCounter in (select CounterIndex from %2 where %3)"_s.arg(
                price, counter, stray),
            u"delete from %1 where %2"_s.arg(counter, stray)};
}

} // namespace

QStringList fileVersion4()
{
    const Words words(false);
    // Quiet is set before the copies and the stray deletes and cleared after them, so any file log
    // trigger this connection holds writes no lines for them.
    QStringList statements{
        u"create index PaidPayrollByPeriod on PaidPayroll (PaidStart, PayforIndex)"_s,
        // The earlier closings' copies are no change of a clerk's: kept out of the log.
        u"create temp table if not exists qirvo_session (Account text, Quiet integer)"_s,
        u"insert into qirvo_session select '', 0 where not exists (select 1 from qirvo_session)"_s,
        u"update qirvo_session set Quiet = 1"_s};
    statements << paidCopiesOfEarlierClosings(u"ClosedPeriod"_s, u"PaidPayroll"_s, u"Payfor"_s)
               << strayPlaceholdersGone(u"[Counter]"_s, u"Price"_s)
               << u"update qirvo_session set Quiet = 0"_s;

    const QString refuseClosed = fileRefuse(ClosedPeriodMarker);
    // Payroll rows span a range, so they are tested for overlap instead of a single day.
    const QString oldRange = closedOverlaps(u"old.payforStartDate"_s, u"old.payforEndDate"_s);
    const QString newRange = closedOverlaps(u"new.payforStartDate"_s, u"new.payforEndDate"_s);
    // PaidPayroll follows below. An insert overlapping a closed period is refused, so the copy
    // must go in before its ClosedPeriod row. Every update is refused. A delete is refused while a
    // period still covers the row, so the period row must go first.
    statements << u"create trigger PayforClosedInsert before insert on Payfor when %1 %2"_s.arg(newRange,
                                                                                                refuseClosed)
               << u"create trigger PayforClosedUpdate before update on Payfor when %1 or %2 %3"_s.arg(
                      oldRange, newRange, refuseClosed)
               << u"create trigger PayforClosedDelete before delete on Payfor when %1 %2"_s.arg(oldRange,
                                                                                                refuseClosed);
    // A paid payroll is written once, by its closing, before the period itself; it goes only with
    // its reopening, after the period.
    statements << u"create trigger PaidPayrollInsert before insert on PaidPayroll when %1 %2"_s.arg(
                      closedOverlaps(u"new.PaidStart"_s, u"new.PaidEnd"_s), refuseClosed)
               << u"create trigger PaidPayrollUpdate before update on PaidPayroll %1"_s.arg(refuseClosed)
               << u"create trigger PaidPayrollDelete before delete on PaidPayroll when %1 %2"_s.arg(
                      closedOverlaps(u"old.PaidStart"_s, u"old.PaidEnd"_s), refuseClosed);

    // Entries and rewards inside a closed period still follow their worker's new name.
    for (const GuardedTable& guarded : GuardedTables) {
        // The trigger of this name that fileGuards makes is dropped and remade with one exception:
        // an update that only carries a renamed worker passes, even on a closed day.
        statements << u"drop trigger %1ClosedUpdate"_s.arg(guarded.table)
                   << u"create trigger %1ClosedUpdate before update on [%1] when (%2 or %3) and not %4 %5"_s
                          .arg(guarded.table, closedCovers(u"old."_s + guarded.dateColumn),
                               closedCovers(u"new."_s + guarded.dateColumn),
                               words.renameFollows(TableNamed(guarded.table), workerColumnOf(guarded.table)),
                               refuseClosed);
    }

    // A worker renamed in the roster takes his entries, rewards and working payroll rows along;
    // a paid payroll keeps the name it was paid under.
    statements << u"create trigger UserRenameCarriesWork after update of UserName on [User] when "
                  u"new.UserName is not old.UserName and not exists (select 1 from [User] where UserName = "
                  u"old.UserName) begin "
                  u"update RecordTable set RecordUser = new.UserName where RecordUser = old.UserName; "
                  u"update jcheng set jchengUser = new.UserName where jchengUser = old.UserName; "
                  u"update Payfor set payforUser = new.UserName where payforUser = old.UserName and "
                  u"PayforEnable = 1 and not %1; end"_s.arg(
                      closedOverlaps(u"Payfor.payforStartDate"_s, u"Payfor.payforEndDate"_s));
    // Work no closed period paid would be paid to nobody once its worker is gone.
    const auto unpaid = [](const QString& table, const QString& worker, const QString& date) {
        // True when the departing name has a row in this table on a day that no closed period
        // covers.
        return u"exists (select 1 from %1 as w where w.%2 = old.UserName and not %3)"_s.arg(
            table, worker, closedCovers(u"w."_s + date));
    };
    // A roster row may go only when another row still holds its name, or when none of its entries
    // and rewards lie outside closed periods. A work type may not go while any entry refers to it.
    statements
        << u"create trigger UserDeleteKeepsWork before delete on [User] when not exists (select 1 "
           u"from [User] as u where u.UserName = old.UserName and u.rowid <> old.rowid) and (%1 or %2) %3"_s
               .arg(unpaid(u"RecordTable"_s, u"RecordUser"_s, u"RecordRecordDate"_s),
                    unpaid(u"jcheng"_s, u"jchengUser"_s, u"jchengDate"_s), fileRefuse(WorkerHasWorkMarker))
        << u"create trigger CounterDeleteKeepsEntries before delete on [Counter] when exists (select 1 "
           u"from RecordTable where RecordCounter = old.CounterIndex) %1"_s.arg(
               fileRefuse(WorkTypeInUseMarker));
    // The rename trigger above runs only when the old name is left on no roster row. It always
    // carries entries and rewards, but carries working payroll rows only while they are enabled
    // and outside every closed period.
    return statements;
}

namespace {

QString serverFunction(const QString& name, const QString& body)
{
    // create or replace lets a later version rewrite a function under the same name without
    // dropping its trigger.
    return u"create or replace function %1() returns trigger language plpgsql as $$\nbegin\n%2\nend $$"_s.arg(
        name, body);
}

} // namespace

QStringList serverVersion4()
{
    // Server wording with accountsAreRoles false, so the log lines written here take the account
    // from the qirvo.account setting.
    const Words words(true);
    // The earlier closings' copies are no change of a clerk's: the upgrade, run by the schema's
    // owner, keeps them out of the log whatever log functions the database holds.
    QStringList statements{u"create index paidpayrollbyperiod on \"paidpayroll\" (paidstart, payforindex)"_s,
                           u"alter table \"payfor\" disable trigger qirvo_log"_s,
                           u"alter table \"counter\" disable trigger qirvo_log"_s,
                           u"alter table \"price\" disable trigger qirvo_log"_s};
    // Between the disable statements above and the enables here, the copies and stray deletes
    // write no log lines, whatever the log functions do. The enables must follow, or those three
    // tables would stop logging.
    statements << paidCopiesOfEarlierClosings(ServerTableName(u"ClosedPeriod"_s),
                                              ServerTableName(u"PaidPayroll"_s), ServerTableName(u"Payfor"_s))
               << strayPlaceholdersGone(ServerTableName(u"Counter"_s), ServerTableName(u"Price"_s))
               << u"alter table \"payfor\" enable trigger qirvo_log"_s
               << u"alter table \"counter\" enable trigger qirvo_log"_s
               << u"alter table \"price\" enable trigger qirvo_log"_s;

    // The marker is placed between single quotes as it stands.
    const QString raise = u"raise exception '%1';"_s;
    const QString refuseClosed = raise.arg(ClosedPeriodMarker);
    // For payfor, a delete returns old before the new test, since new is not set on delete. For
    // paidpayroll, every update is refused, an insert is refused when new overlaps a closed
    // period, and a delete when old does.
    statements
        << serverFunction(u"qirvo_closed_payfor"_s,
                          uR"(  if TG_OP <> 'INSERT' and %1 then %3 end if;
  if TG_OP = 'DELETE' then return old; end if;
  if %2 then %3 end if;
  return new;)"_s.arg(closedOverlaps(u"old.payforstartdate"_s, u"old.payforenddate"_s),
                          closedOverlaps(u"new.payforstartdate"_s, u"new.payforenddate"_s), refuseClosed))
        << u"create trigger qirvo_closed before insert or update or delete on \"payfor\" for each row "
           u"execute function qirvo_closed_payfor()"_s
        << serverFunction(u"qirvo_frozen_paidpayroll"_s,
                          uR"(  if TG_OP = 'UPDATE' then %3 end if;
  if TG_OP = 'INSERT' then
    if %2 then %3 end if;
    return new;
  end if;
  if %1 then %3 end if;
  return old;)"_s.arg(closedOverlaps(u"old.paidstart"_s, u"old.paidend"_s),
                          closedOverlaps(u"new.paidstart"_s, u"new.paidend"_s), refuseClosed))
        << u"create trigger qirvo_frozen before insert or update or delete on \"paidpayroll\" for each row "
           u"execute function qirvo_frozen_paidpayroll()"_s;

    for (const GuardedTable& guarded : GuardedTables) {
        // An update that only carries a renamed worker returns new before any closed test, as the
        // file's rewritten update trigger allows. Otherwise the rules match serverGuards.
        statements << serverFunction(
            u"qirvo_closed_"_s + guarded.table.toLower(),
            uR"(  if TG_OP = 'UPDATE' and %4 then return new; end if;
  if TG_OP <> 'INSERT' and %1 then %3 end if;
  if TG_OP = 'DELETE' then return old; end if;
  if %2 then %3 end if;
  return new;)"_s.arg(closedCovers(u"old."_s + guarded.dateColumn),
                      closedCovers(u"new."_s + guarded.dateColumn), refuseClosed,
                      words.renameFollows(TableNamed(guarded.table), workerColumnOf(guarded.table))));
    }
    // Only tables that name a worker get their log function rewritten with renames followed; the
    // others keep theirs.
    for (const LoggedTable& logged : loggedTables())
        if (!workerColumnOf(logged.table).isEmpty())
            statements << serverLogFunction(logged, true);

    // The user triggers mirror the file's. The rename fires after update of username, and its
    // return value is ignored. The delete check compares qirvo_rowid to find another row with the
    // same name, and returns old so the delete can go on.
    statements
        << serverFunction(u"qirvo_user_renamed"_s,
                          uR"(  if new.username is distinct from old.username and not exists
       (select 1 from "user" where username = old.username) then
    update "recordtable" set recorduser = new.username where recorduser = old.username;
    update "jcheng" set jchenguser = new.username where jchenguser = old.username;
    update "payfor" set payforuser = new.username where payforuser = old.username and payforenable = 1
      and not %1;
  end if;
  return null;)"_s.arg(closedOverlaps(u"payfor.payforstartdate"_s, u"payfor.payforenddate"_s)))
        << u"create trigger qirvo_user_renamed after update of username on \"user\" for each row "
           u"execute function qirvo_user_renamed()"_s
        << serverFunction(u"qirvo_user_deleted"_s,
                          uR"(  if not exists (select 1 from "user" where username = old.username
                  and qirvo_rowid <> old.qirvo_rowid)
     and (exists (select 1 from "recordtable" as w where w.recorduser = old.username and not %2)
          or exists (select 1 from "jcheng" as w where w.jchenguser = old.username and not %3)) then
    %1
  end if;
  return old;)"_s.arg(raise.arg(WorkerHasWorkMarker), closedCovers(u"w.recordrecorddate"_s),
                          closedCovers(u"w.jchengdate"_s)))
        << u"create trigger qirvo_user_deleted before delete on \"user\" for each row "
           u"execute function qirvo_user_deleted()"_s
        << serverFunction(
               u"qirvo_counter_deleted"_s,
               uR"(  if exists (select 1 from "recordtable" where recordcounter = old.counterindex) then
    %1
  end if;
  return old;)"_s.arg(raise.arg(WorkTypeInUseMarker)))
        << u"create trigger qirvo_counter_deleted before delete on \"counter\" for each row "
           u"execute function qirvo_counter_deleted()"_s;
    return statements;
}

QStringList serverLogFunctionsOfAccounts()
{
    // Every logged table's function is replaced with its role-aware form. The triggers call these
    // functions by name, so they need no change.
    QStringList statements;
    for (const LoggedTable& logged : loggedTables())
        statements << serverLogFunction(logged, true, true);
    return statements;
}

namespace {

// Each log field name with its display title; several names share a title.
const std::pair<const char16_t*, const char16_t*> FieldTitles[] = {
    {u"RecordSerial", u"单据编号"},
    {u"RecordUser", u"员工姓名"},
    {u"RecordCounter", u"工种"},
    {u"RecordPrice", u"单价"},
    {u"RecordNumber", u"件数"},
    {u"RecordSum", u"金额"},
    {u"RecordRecordDate", u"日期"},
    {u"RecordSystemDate", u"录入时间"},
    {u"RecordRemark", u"备注"},
    {u"CounterSerial", u"工种编号"},
    {u"CounterName", u"工种名称"},
    {u"CounterUnit", u"单位"},
    {u"CounterRemark", u"备注"},
    {u"PriceCounter", u"工种"},
    {u"PriceValue", u"计件单价"},
    {u"PriceRemark", u"备注"},
    {u"UserName", u"姓名"},
    {u"UserAge", u"年龄"},
    {u"UserSex", u"性别"},
    {u"UserPhone", u"联系电话"},
    {u"UserWorkDate", u"入厂时间"},
    {u"UserCounterName", u"工种"},
    {u"UserCardID", u"身份证"},
    {u"UserAddress", u"联系地址"},
    {u"UserBase", u"基本工资"},
    {u"jchengUser", u"员工姓名"},
    {u"jchengDate", u"日期"},
    {u"jchengReson", u"原因"},
    {u"jchengSum", u"金额"},
    {u"jchengRemark", u"备注"},
    {u"PayforEnable", u"列入工资表"},
    {u"payforUser", u"员工姓名"},
    {u"payforStartDate", u"开始日期"},
    {u"payforEndDate", u"结束日期"},
    {u"payforBase", u"基本工资"},
    {u"payforjli", u"奖励"},
    {u"payforcfa", u"惩罚"},
    {u"payforjjian", u"计件工资"},
    {u"payforSum", u"合计"},
};

// "Name=" and "title=", longer names first, so that a name ending another (CounterName in
// UserCounterName) never takes the longer one's place.
const QList<std::pair<QString, QString>>& fieldTitles()
{
    static const QList<std::pair<QString, QString>> titles = [] {
        QList<std::pair<QString, QString>> pairs;
        for (const auto& [name, title] : FieldTitles)
            pairs.append({QString::fromUtf16(name) + u'=', QString::fromUtf16(title) + u'='});
        // Longer names come first, and stable_sort keeps the array's order among names of equal
        // length. The appended '=' makes a name match only where '=' follows it, as the log lists
        // write it. Example: "UserCounterName=" is replaced before "CounterName=", so the shorter
        // name never replaces the tail of the longer one.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return pairs;
    }();
    return titles;
}

} // namespace

QString titledFields(const QString& fields)
{
    QString titled = fields;
    // Each pair replaces all of its occurrences in turn, longest names first.
    for (const auto& [name, title] : fieldTitles())
        titled.replace(name, title);
    return titled;
}

QString serverTitledFunction()
{
    QString expression = u"fields"_s;
    // Each pass wraps the previous expression, so the innermost replace applies the first, longest
    // pair, in the same order as titledFields. Example with two pairs: replace(replace(fields,
    // 'A=', 'a='), 'B=', 'b='). No name or title holds a quote, so they go in unescaped.
    for (const auto& [name, title] : fieldTitles())
        expression = u"replace(%1, '%2', '%3')"_s.arg(expression, name, title);
    // immutable and parallel safe fit because the result depends on the argument alone.
    return u"create or replace function qirvo_titled(fields text) returns text language sql immutable "
           u"parallel safe return %1"_s.arg(expression);
}

} // namespace ChangeLogSchema
