/*
 * Builds, as text, the PostgreSQL statements of the server's schema versions 5 and 6. These cover
 * helper functions over the role groups, the hashed modification password, closing and reopening
 * pay periods, accounts as login roles, a three-call restore, and the revokes and grants that tie
 * these to the groups. The plpgsql functions run as the schema's owner, so a session reaches their
 * protected writes only by calling them. Bulk writes set the transaction-local qirvo.quiet setting
 * to a token that only these functions can compute, and reset it before logging their own line.
 */
#include "ServerRights.h"

#include "ChangeLogSchema.h"
#include "TableDefinitions.h"

using namespace Qt::StringLiterals;

namespace ServerRights {

namespace {

// Functions that act for an account run as the schema's owner, on the schema's own names only.
const QString Definer = u"security definer set search_path = public, pg_temp"_s;

// Wraps a plpgsql body as a definer function. For signature f(), returns void and body x it yields
// "create or replace function f() returns void language plpgsql security definer set search_path =
// public, pg_temp as $$ x $$", so a body must not itself contain $$.
QString function(const QString& signature, const QString& returns, const QString& body)
{
    return u"create or replace function %1 returns %2 language plpgsql %3 as $$\n%4\n$$"_s.arg(
        signature, returns, Definer, body);
}

// The marker lands between single quotes in a raise statement, so it must hold no quote, and any %
// in it would be read as a placeholder.
QString raise(const QString& marker)
{
    return u"raise exception '%1';"_s.arg(marker);
}

// qirvo_may_manage is true for a member of the database's admins group, for a superuser, or for
// the owner of qirvo_schema.
QString mayManageOrRaise()
{
    return u"if not qirvo_may_manage() then %1 end if;"_s.arg(raise(NotAdministratorMarker));
}

// Dates in the log's details read as year, month and day joined by hyphens, matching the date part
// of logTime.
QString day(const QString& value)
{
    return u"to_char(%1, 'YYYY-MM-DD')"_s.arg(value);
}

// The working tables the clerks write, under the closing guards.
const QStringList WorkingTables{u"RecordTable"_s, u"jcheng"_s, u"User"_s,     u"Counter"_s,
                                u"Price"_s,       u"Payfor"_s, u"Parameter"_s};
// What the clerks read but only the functions write.
const QStringList GuardedTables{u"ChangeLog"_s, u"ClosedPeriod"_s, u"PaidPayroll"_s};

// Maps each name through ServerTableName and joins them with commas, so a whole list fits into one
// grant statement.
QString serverNames(const QStringList& tables)
{
    QStringList names;
    for (const QString& table : tables)
        names << ServerTableName(table);
    return names.join(u", "_s);
}

// The statements run in this order because later ones use earlier ones: pgcrypto supplies
// gen_random_bytes, crypt and gen_salt, and qirvo_secret must exist before its rows and the quiet
// token. The quiet secret is inserted with on conflict do nothing, so running this again keeps the
// existing one.
QStringList helpers()
{
    // The modification password moves from the parameter table into qirvo_secret as a crypt hash
    // with a gen_salt('bf', 8) salt. It is taken from the first matching row by qirvo_rowid, and
    // only when that row is not empty; the parameter rows are deleted even when a hash existed
    // already. qirvo_account names the session's user when that user is an account, otherwise the
    // qirvo.account setting, and otherwise the empty text.
    return {
        u"create extension if not exists pgcrypto"_s,
        u"create table if not exists qirvo_secret (name text primary key, value text not null)"_s,
        u"insert into qirvo_secret (name, value) values ('quiet', encode(gen_random_bytes(32), 'hex')) "
        u"on conflict (name) do nothing"_s,
        // The modification password leaves the readable table, kept only as its hash.
        u"insert into qirvo_secret (name, value) select 'modify', crypt(parametervalue, gen_salt('bf', 8)) "
        u"from "
        u"(select parametervalue from \"parameter\" where parametername = '修改' order by qirvo_rowid limit "
        u"1) "
        u"as p where coalesce(parametervalue, '') <> '' on conflict (name) do nothing"_s,
        u"delete from \"parameter\" where parametername = '修改'"_s,
        u"create or replace function qirvo_group(kind text) returns text language sql stable "
        u"return current_database() || '_' || kind"_s,
        // Direct members only: a superuser counts as a member of every role, and is no account.
        u"create or replace function qirvo_in_group(who text, kind text) returns boolean language sql stable "
        u"return exists (select 1 from pg_auth_members as m join pg_roles as g on g.oid = m.roleid "
        u"join pg_roles as r on r.oid = m.member where r.rolname = who and g.rolname = qirvo_group(kind))"_s,
        u"create or replace function qirvo_is_account(who text) returns boolean language sql stable "
        u"return qirvo_in_group(who, 'admins') or qirvo_in_group(who, 'clerks')"_s,
        u"create or replace function qirvo_manages(who text) returns boolean language sql stable "
        u"return qirvo_in_group(who, 'admins')"_s,
        // The accounts, all anyone learns before logging in.
        u"create or replace function qirvo_accounts() returns table (name text, manages boolean) language "
        u"sql stable as $$ "
        u"select r.rolname::text, bool_or(g.rolname = qirvo_group('admins')) from pg_auth_members as m "
        u"join pg_roles as g on g.oid = m.roleid join pg_roles as r on r.oid = m.member "
        u"where r.rolcanlogin and g.rolname in (qirvo_group('admins'), qirvo_group('clerks')) "
        u"group by r.rolname order by r.rolname $$"_s,
        // A session of an account logs as that account; the owner's own sessions (upgrades, tests
        // of the schema) as the program says.
        u"create or replace function qirvo_account() returns text language sql stable return case when "
        u"qirvo_is_account(session_user) then session_user::text else "
        u"coalesce(current_setting('qirvo.account', true), '') end"_s,
        u"create or replace function qirvo_may_manage() returns boolean language sql stable return "
        u"qirvo_manages(session_user) or exists (select 1 from pg_roles where rolname = session_user and "
        u"rolsuper) or session_user = (select tableowner from pg_tables where schemaname = 'public' and "
        u"tablename = 'qirvo_schema')"_s,
        // Keeps the log quiet for the rest of the transaction; made from a secret no account reads.
        u"create or replace function qirvo_quiet_token(scope text) returns text language sql volatile %1 "
        u"return "
        u"(select md5(value || scope || txid_current()::text) from qirvo_secret where name = 'quiet')"_s.arg(
            Definer),
        function(
            u"qirvo_log_action(action text, details text)"_s, u"void"_s,
            u"begin\n  insert into %1 (logtime, logaccount, logkind, logaction, logtable, logkey, logold, "
            u"lognew) values (%2, qirvo_account(), action, action, '', '', '', coalesce(details, ''));\nend"_s
                .arg(ServerTableName(u"ChangeLog"_s), ChangeLogSchema::logTime(true))),
        // A clerk's payroll generation: its one line first, then its rows without lines of their own.
        function(u"qirvo_log_payroll_quietly(action text, details text)"_s, u"void"_s,
                 u"begin\n  perform qirvo_log_action(action, details);\n"
                 u"  perform set_config('qirvo.quiet', qirvo_quiet_token('payroll'), true);\nend"_s),
    };
}

// crypt(typed, value) takes its salt from the stored hash, so equality means the same password.
// With no row the subquery yields null, and coalesce falls back to testing for an empty typed
// text. Setting deletes the old hash first and stores a new one only for a non-empty entry, so an
// empty entry clears the password.
QStringList modifyPassword()
{
    return {
        function(u"qirvo_modify_password_is_set()"_s, u"boolean"_s,
                 u"begin\n  return exists (select 1 from qirvo_secret where name = 'modify');\nend"_s),
        // With none set, only an empty entry matches, as on the file.
        function(
            u"qirvo_modify_password_matches(typed text)"_s, u"boolean"_s,
            u"begin\n  return coalesce((select value = crypt(coalesce(typed, ''), value) from qirvo_secret "
            u"where name = 'modify'), coalesce(typed, '') = '');\nend"_s),
        function(u"qirvo_set_modify_password(typed text)"_s, u"void"_s,
                 u"begin\n  %1\n  delete from qirvo_secret where name = 'modify';\n"
                 u"  if coalesce(typed, '') <> '' then\n"
                 u"    insert into qirvo_secret (name, value) values ('modify', crypt(typed, gen_salt('bf', "
                 u"8)));\n"
                 u"  end if;\n  perform qirvo_log_action('修改密码', '单据修改密码');\nend"_s.arg(
                     mayManageOrRaise())),
    };
}

// The manage check comes first. An account session must then give a matching password, and it
// fails when none is set. The advisory lock is held to transaction end, so two closings or
// reopenings on the same database run one after the other and each sees the other's closed
// periods.
QString closingChecks()
{
    // The schema owner's own sessions hold every right anyway; an account needs the password.
    return u"  %1\n  if qirvo_is_account(session_user) and (not qirvo_modify_password_is_set() or not "
           u"qirvo_modify_password_matches(typed)) then %2 end if;\n"
           u"  perform pg_advisory_xact_lock(hashtextextended('closed periods', 0));\n"_s.arg(
               mayManageOrRaise(), raise(WrongModifyPasswordMarker));
}

QStringList closing()
{
    // Every copied column is lowercased to match the server's folded names in the statements
    // below.
    const QString paidColumns = PaidPayrollCopiedColumns().join(u", "_s).toLower();
    // The first copied column is left out of the reopening's assignments and out of its reinsert
    // of rows.
    const QStringList rowColumns = PaidPayrollCopiedColumns().mid(1);
    QStringList assignments;
    // A column named Abc becomes "abc = p.abc", which copies the paid value over the current row
    // in the update.
    for (const QString& column : rowColumns)
        assignments << u"%1 = p.%1"_s.arg(column.toLower());
    // Refuses a null or reversed range and any overlap with a closed period. It then quietly
    // copies every enabled payroll row, together with the range, into paidpayroll and disables
    // those rows; paid is the number of rows the update disabled. The closed period is inserted
    // only after that, so the payroll writes are made while the range is still open. The log line
    // comes after quiet is cleared, so it is written.
    const QString closeBody =
        u"declare paid integer;\nbegin\n%1"
        u"  if first_day is null or last_day is null or first_day > last_day then raise exception "
        u"'QIRVO-EMPTY-RANGE'; end if;\n"
        u"  if %2 then %3 end if;\n"
        u"  perform set_config('qirvo.quiet', qirvo_quiet_token('all'), true);\n"
        u"  insert into \"paidpayroll\" (paidstart, paidend, %4) select first_day, last_day, %4 from "
        u"\"payfor\" "
        u"where payforenable = 1 order by payforindex;\n"
        u"  update \"payfor\" set payforenable = 0 where payforenable = 1;\n"
        u"  get diagnostics paid = row_count;\n"
        u"  perform set_config('qirvo.quiet', '', true);\n"
        u"  insert into \"closedperiod\" (closedstart, closedend, closedaccount, closedtime) values "
        u"(first_day, last_day, qirvo_account(), %5);\n"
        u"  perform qirvo_log_action('结账', format('%s 至 %s，工资表 %s 名员工', %6, %7, paid));\n"
        u"  return paid;\nend"_s.arg(closingChecks(),
                                     ChangeLogSchema::closedOverlaps(u"first_day"_s, u"last_day"_s),
                                     raise(ChangeLogSchema::ClosedPeriodMarker), paidColumns,
                                     ChangeLogSchema::logTime(true), day(u"first_day"_s), day(u"last_day"_s));
    // Takes the closed period with the latest end and deletes it first, so the range is open
    // before payroll rows are written. Current enabled rows are disabled. Paid copies of that
    // period overwrite rows with the same payforindex, and are reinserted where no such row
    // remains; the copies are then deleted and paid counts them. Matching on paidstart alone works
    // because closing refuses overlapping periods, so one start names one period.
    const QString reopenBody =
        u"declare last_closed record; paid integer;\nbegin\n%1"
        u"  select * into last_closed from \"closedperiod\" order by closedend desc limit 1;\n"
        u"  if not found then %2 end if;\n"
        u"  delete from \"closedperiod\" where closedindex = last_closed.closedindex;\n"
        u"  perform set_config('qirvo.quiet', qirvo_quiet_token('all'), true);\n"
        u"  update \"payfor\" set payforenable = 0 where payforenable = 1;\n"
        u"  update \"payfor\" set payforenable = 1, %3 from \"paidpayroll\" as p where "
        u"\"payfor\".payforindex = p.payforindex and p.paidstart = last_closed.closedstart;\n"
        u"  insert into \"payfor\" (payforenable, %4) select 1, %4 from \"paidpayroll\" where paidstart = "
        u"last_closed.closedstart and payforindex not in (select payforindex from \"payfor\") order by "
        u"paidindex;\n"
        u"  delete from \"paidpayroll\" where paidstart = last_closed.closedstart;\n"
        u"  get diagnostics paid = row_count;\n"
        u"  perform set_config('qirvo.quiet', '', true);\n"
        u"  perform qirvo_log_action('反结账', format('%s 至 %s（%s 于 %s 结账），工资表 %s "
        u"名员工回到当前工资表', "
        u"%5, %6, last_closed.closedaccount, last_closed.closedtime, paid));\n"
        u"  return query select last_closed.closedindex, last_closed.closedstart, last_closed.closedend, "
        u"last_closed.closedaccount::text, last_closed.closedtime::text, paid;\nend"_s.arg(
            closingChecks(), raise(NothingClosedMarker), assignments.join(u", "_s),
            rowColumns.join(u", "_s).toLower(), day(u"last_closed.closedstart"_s),
            day(u"last_closed.closedend"_s));
    // The reopening returns one row describing the period it opened, together with the payroll
    // count.
    return {
        function(u"qirvo_close_period(first_day date, last_day date, typed text)"_s, u"integer"_s, closeBody),
        function(u"qirvo_reopen_last(typed text)"_s,
                 u"table (closed_index bigint, first_day date, last_day date, account text, closed_time "
                 u"text, paid integer)"_s,
                 reopenBody)};
}

QStringList accounts()
{
    // Shared by removal and change: a name outside both groups of this database is refused.
    const QString refuseUnknown =
        u"if not qirvo_is_account(account) then %1 end if;"_s.arg(raise(NoSuchAccountMarker));
    // Counts the managers among the accounts. With two managers, demoting or removing one passes
    // (count 2) and the other is then refused (count 1).
    const QString lastAdministrator =
        u"if qirvo_manages(account) and (select count(*) from qirvo_accounts() where manages) <= 1 then %1 end if;"_s
            .arg(raise(LastAdministratorMarker));
    // Serialises account changes to transaction end, so two concurrent removals cannot both see
    // two managers and leave none.
    const QString lock = u"perform pg_advisory_xact_lock(hashtextextended('accounts', 0));"_s;
    const QString shownRight = u"case when with_right then '有管理权限' else '无管理权限' end"_s;
    // Adding refuses an empty name, an existing account, and a role that has server attributes or
    // belongs to no role ending in _admins or _clerks. It then creates the login role if missing,
    // sets the verifier as the password when one is given, and grants one group. Removal refuses
    // the caller's own account, revokes both groups, and drops the role only when no membership is
    // left, ignoring a role that still owns objects. Change leaves a null with_right or verifier
    // alone, and demoting grants clerks before revoking admins.
    return {
        function(
            u"qirvo_add_account(account text, with_right boolean, verifier text)"_s, u"void"_s,
            u"begin\n  %1\n  %2\n  if coalesce(account, '') = '' then %3 end if;\n"
            u"  if qirvo_is_account(account) then %4 end if;\n"
            // A role of the server's own (the owner, a superuser, a role of another program) is no
            // account to take over; an account of another Qirvo database on the server may be.
            u"  if exists (select 1 from pg_roles as r where r.rolname = account and (r.rolsuper or "
            u"r.rolcreaterole "
            u"or r.rolcreatedb or r.rolreplication or r.rolbypassrls or not exists (select 1 from "
            u"pg_auth_members "
            u"as m join pg_roles as g on g.oid = m.roleid where m.member = r.oid and (g.rolname like "
            u"'%\\_admins' "
            u"or g.rolname like '%\\_clerks')))) then %5 end if;\n"
            u"  if not exists (select 1 from pg_roles where rolname = account) then\n"
            u"    execute format('create role %I login', account);\n  end if;\n"
            u"  if verifier is not null then execute format('alter role %I password %L', account, verifier); "
            u"end if;\n"
            u"  execute format('grant %I to %I', qirvo_group(case when with_right then 'admins' else "
            u"'clerks' end), "
            u"account);\n"
            u"  perform qirvo_log_action('添加用户', format('%s（%s）', account, %6));\nend"_s.arg(
                mayManageOrRaise(), lock, raise(NoSuchAccountMarker), raise(AccountExistsMarker),
                raise(NameTakenMarker), shownRight)),
        function(
            u"qirvo_remove_account(account text)"_s, u"void"_s,
            u"begin\n  %1\n  %2\n  if account = session_user then %3 end if;\n  %4\n  %5\n"
            u"  execute format('revoke %I, %I from %I', qirvo_group('admins'), qirvo_group('clerks'), "
            u"account);\n"
            // The role goes with its last database; one still an account elsewhere stays.
            u"  if not exists (select 1 from pg_auth_members as m join pg_roles as r on r.oid = m.member "
            u"where r.rolname = account) then\n"
            u"    begin\n      execute format('drop role %I', account);\n"
            // A role that owns something elsewhere cannot be dropped; it is no account here any more.
            u"    exception when dependent_objects_still_exist then null;\n    end;\n  end if;\n"
            u"  perform qirvo_log_action('删除用户', account);\nend"_s.arg(
                mayManageOrRaise(), lock, raise(OwnAccountMarker), refuseUnknown, lastAdministrator)),
        function(u"qirvo_change_account(account text, with_right boolean, verifier text)"_s, u"void"_s,
                 u"begin\n  %1\n  %2\n  %3\n"
                 u"  if with_right is not null and with_right <> qirvo_manages(account) then\n"
                 u"    if not with_right then\n      %4\n"
                 u"      execute format('grant %I to %I', qirvo_group('clerks'), account);\n"
                 u"      execute format('revoke %I from %I', qirvo_group('admins'), account);\n"
                 u"    else\n"
                 u"      execute format('grant %I to %I', qirvo_group('admins'), account);\n"
                 u"      execute format('revoke %I from %I', qirvo_group('clerks'), account);\n"
                 u"    end if;\n"
                 u"    perform qirvo_log_action('修改用户', format('%s：%s', account, %5));\n  end if;\n"
                 u"  if verifier is not null then\n"
                 u"    execute format('alter role %I password %L', account, verifier);\n"
                 u"    perform qirvo_log_action('修改密码', '登录密码：' || account);\n  end if;\nend"_s.arg(
                     mayManageOrRaise(), lock, refuseUnknown, lastAdministrator, shownRight)),
    };
}

// A restore into the server: one transaction that empties the tables, takes the backup's rows
// table by table and logs one line. The roles stay as they are, so the accounts' rows do not come.
QStringList restore()
{
    // qirvo_quiet_token folds in txid_current, and set_config with true lasts only to transaction
    // end. So restore_rows and restore_end pass only inside the transaction whose restore_begin
    // set qirvo.restoring: all three calls must share one transaction, with begin first.
    const QString restoring =
        u"if coalesce(current_setting('qirvo.restoring', true), '') <> qirvo_quiet_token('restore') then %1 "
        u"end if;"_s.arg(raise(NotAdministratorMarker));
    // ClosedPeriod is emptied before the working tables, so the closing guards no longer refuse
    // deleting rows of closed periods. Power is left out because the roles hold the accounts, and
    // contains keeps each table once in the list.
    QStringList emptied{u"ChangeLog"_s, u"ClosedPeriod"_s, u"RecordTable"_s, u"jcheng"_s};
    for (const TableDefinition& table : QirvoTables())
        if (!emptied.contains(table.name) && table.name != u"Power")
            emptied << table.name;
    QString deletes;
    for (const QString& table : emptied)
        deletes += u"  delete from %1;\n"_s.arg(ServerTableName(table));
    QString inserts;
    QString renumbers;
    // Each table becomes one branch, matched on its lowercased name. jsonb_populate_recordset with
    // the table's row type maps the JSON keys to columns by name, and a name that matches no
    // branch reaches the final raise.
    for (const TableDefinition& table : QirvoTables()) {
        if (table.name == u"Power")
            continue;
        QStringList columns;
        for (const ColumnDefinition& column : table.columns)
            columns << column.name.toLower();
        inserts += u"  if table_name = '%1' then insert into %2 (%3) select %3 from "
                   u"jsonb_populate_recordset(null::%2, "
                   u"rows); return; end if;\n"_s.arg(table.name.toLower(), ServerTableName(table.name),
                                                     columns.join(u", "_s));
        // Only tables with a key column get a reset. setval with is_called false makes the next
        // value max + 1, so after rows up to key 40 the next insert takes 41, and an empty table
        // starts at 1.
        if (const QString key = KeyColumn(table); !key.isEmpty())
            renumbers +=
                u"  perform setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) "
                u"from %1;\n"_s.arg(ServerTableName(table.name), key.toLower());
    }
    // Begin and end set and clear quiet around the whole restore, so the restored rows add no log
    // lines and end writes the single line after renumbering.
    return {
        function(u"qirvo_restore_begin()"_s, u"void"_s,
                 u"begin\n  %1\n  perform set_config('qirvo.quiet', qirvo_quiet_token('all'), true);\n"
                 u"  perform set_config('qirvo.restoring', qirvo_quiet_token('restore'), true);\n%2end"_s.arg(
                     mayManageOrRaise(), deletes)),
        function(
            u"qirvo_restore_rows(table_name text, rows jsonb)"_s, u"void"_s,
            u"begin\n  %1\n%2  raise exception 'no table %', table_name;\nend"_s.arg(restoring, inserts)),
        function(u"qirvo_restore_end(source text)"_s, u"void"_s,
                 u"begin\n  %1\n%2  perform set_config('qirvo.quiet', '', true);\n"
                 u"  perform set_config('qirvo.restoring', '', true);\n"
                 u"  perform qirvo_log_action('恢复数据', '从 ' || source || ' 恢复');\nend"_s.arg(
                     restoring, renumbers)),
    };
}

QStringList rolesAndGrants()
{
    // These are expressions, not names: they are evaluated inside the do block, where the group
    // name depends on current_database().
    const QString clerks = u"qirvo_group('clerks')"_s;
    const QString admins = u"qirvo_group('admins')"_s;
    QStringList forClerks;
    for (const QString& name :
         {u"qirvo_log_action(text, text)"_s, u"qirvo_log_payroll_quietly(text, text)"_s,
          u"qirvo_modify_password_is_set()"_s, u"qirvo_modify_password_matches(text)"_s})
        forClerks << name;
    QStringList forAdministrators;
    for (const QString& name :
         {u"qirvo_set_modify_password(text)"_s, u"qirvo_close_period(date, date, text)"_s,
          u"qirvo_reopen_last(text)"_s, u"qirvo_add_account(text, boolean, text)"_s,
          u"qirvo_remove_account(text)"_s, u"qirvo_change_account(text, boolean, text)"_s,
          u"qirvo_restore_begin()"_s, u"qirvo_restore_rows(text, jsonb)"_s, u"qirvo_restore_end(text)"_s})
        forAdministrators << name;
    // Every listed function, and qirvo_quiet_token as well, is first revoked from public. The
    // token gets no grant, so only the definer functions, running as the owner, can compute it.
    QString grants;
    for (const QString& name : forClerks + forAdministrators + QStringList{u"qirvo_quiet_token(text)"_s})
        grants += u"  execute 'revoke all on function %1 from public';\n"_s.arg(name);
    for (const QString& name : forClerks)
        grants += u"  execute format('grant execute on function %1 to %I', clerks);\n"_s.arg(name);
    // Admins are granted the clerks group in the block below, so they also hold the clerks'
    // functions.
    for (const QString& name : forAdministrators)
        grants += u"  execute format('grant execute on function %1 to %I', admins);\n"_s.arg(name);
    // Creates both group roles and the guest login, ignoring any that exist, then turns each named
    // Power account into a role. Distinct on powername, ordered by qirvo_rowid, keeps the first
    // row of a name; an empty key gives a role without a password, and an existing role keeps its
    // own. Clerks get full rights on the working tables and read access to the guarded ones, and
    // the Power rows are deleted afterwards.
    return {
        u"revoke all on all tables in schema public from public"_s,
        u"revoke all on all sequences in schema public from public"_s,
        u"grant select on qirvo_schema to public"_s,
        // The accounts of table Power become roles, the first row of a name deciding as at login;
        // passwords are hashed by the server as it stores them. Roles span the server, so one that
        // exists already (an account of another Qirvo database) keeps its password.
        uR"(do $$
declare
  clerks text := %1;
  admins text := %2;
  account record;
begin
  begin
    execute format('create role %I nologin', clerks);
  exception when duplicate_object or unique_violation then null;
  end;
  begin
    execute format('create role %I nologin', admins);
  exception when duplicate_object or unique_violation then null;
  end;
  execute format('grant %I to %I', clerks, admins);
  -- The workstations' address names this role: before login it learns the account names and
  -- nothing else, so its password is no secret.
  if not exists (select 1 from pg_roles where rolname = 'qirvo_guest') then
    begin
      create role qirvo_guest login password 'qirvo_guest';
    exception when duplicate_object or unique_violation then null;
    end;
  end if;
  for account in select distinct on (powername) powername, coalesce(powerset, 0) <> 0 as manages, powerkey
                 from "power" where coalesce(powername, '') <> '' order by powername, qirvo_rowid loop
    if not exists (select 1 from pg_roles where rolname = account.powername) then
      begin
        if coalesce(account.powerkey, '') = '' then
          execute format('create role %I login', account.powername);
        else
          execute format('create role %I login password %L', account.powername, account.powerkey);
        end if;
      exception when duplicate_object or unique_violation then null;
      end;
    end if;
    execute format('grant %I to %I', case when account.manages then admins else clerks end, account.powername);
  end loop;
  execute format('grant select, insert, update, delete on %3 to %I', clerks);
  execute format('grant select, insert on qirvo_entry_names to %I', clerks);
  execute format('grant select on %4 to %I', clerks);
  execute format('grant usage on all sequences in schema public to %I', clerks);
  execute format('grant select on "power" to %I', admins);
%5end $$)"_s.arg(clerks, admins, serverNames(WorkingTables), serverNames(GuardedTables), grants),
        // The roles are the accounts now; a backup lists them from the server (ServerCopies).
        u"delete from \"power\""_s,
    };
}

} // namespace

// to_regrole gives null for a name no role has, so the comparison is false instead of an error.
// quote_ident makes a name with capitals or other characters resolve exactly as given.
QStringList version6()
{
    // Direct members only, as in version 5; a name no role has is in no group.
    return {
        u"create or replace function qirvo_in_group(who text, kind text) returns boolean language sql stable "
        u"return exists (select 1 from pg_auth_members where member = to_regrole(quote_ident(who)) and "
        u"roleid = to_regrole(quote_ident(qirvo_group(kind))))"_s};
}

// Helpers come first and grants last, since the grant statements name functions that must exist by
// then.
QStringList version5()
{
    return helpers() + modifyPassword() + closing() + accounts() + restore() +
           ChangeLogSchema::serverLogFunctionsOfAccounts() +
           QStringList{ChangeLogSchema::serverTitledFunction()} + rolesAndGrants();
}

} // namespace ServerRights
