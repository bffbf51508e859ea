/*
 * Generates the SQL that makes the database log row changes and refuse changes inside closed
 * periods, for two stores: SQLite on the file and PostgreSQL on a server. Words holds each store's
 * spelling of columns, null-to-text conversion, comparison and the ChangeLog insert.
 * serverLogTriggers and fileSession use it to give each table of loggedTables an insert, update
 * and delete trigger that writes one line with the row's key and fields. fileGuards and
 * serverGuards add triggers on RecordTable and jcheng that abort with ClosedPeriodMarker when an
 * old or new date lies in a ClosedPeriod row. The file's triggers are temporary and read a
 * per-connection qirvo_session row holding the account and the Quiet flag.
 */
#include "ChangeLogSchema.h"

#include "TableDefinitions.h"

using namespace Qt::StringLiterals;

namespace ChangeLogSchema {

namespace {

// The tables with a date that a closed period covers.
struct GuardedTable
{
    QString table;
    QString dateColumn;
};
// Only these two tables get guard triggers; the date column is the one tested against each period.
const QList<GuardedTable> GuardedTables{{u"RecordTable"_s, u"RecordRecordDate"_s},
                                        {u"jcheng"_s, u"jchengDate"_s}};

const TableDefinition& definitionOf(const QString& name)
{
    // A logged table missing from QirvoTables ends the program through qFatal, so each entry of
    // loggedTables needs a definition.
    for (const TableDefinition& table : QirvoTables())
        if (table.name == name)
            return table;
    qFatal("no table %s", qPrintable(name));
}

// The log line's expressions in each store's words.
class Words
{
public:
    explicit Words(bool server) : m_server(server) {}

    QString column(const QString& row, const QString& name) const
    {
        // On the server names are lowercased to match PostgreSQL's folding of unquoted names; the
        // file keeps the defined case.
        return row + u'.' + (m_server ? name.toLower() : name);
    }
    QString text(const QString& value) const
    {
        // For example, text("new.X") gives "coalesce(new.X::text, '')" on the server and
        // "ifnull(new.X, '')" on the file, so NULL reads as empty text.
        return m_server ? u"coalesce(%1::text, '')"_s.arg(value) : u"ifnull(%1, '')"_s.arg(value);
    }
    // A field's value as the line shows it: numbers without a trailing ".0", as the lists show them.
    QString shown(const QString& row, const ColumnDefinition& field) const
    {
        const QString value = column(row, field.name);
        if (field.kind == ColumnKind::Number && !m_server)
            return u"iif(%1 is null, '', printf('%.15g', %1))"_s.arg(value);
        return text(value);
    }
    // As the line shows them: an empty value and no value are alike.
    QString differs(const QString& a, const QString& b) const
    {
        // Both sides pass through text() first, so NULL against '' counts as equal and a cleared
        // field that was already empty logs nothing.
        return u"%1 %2 %3"_s.arg(text(a), m_server ? u"is distinct from"_s : u"is not"_s, text(b));
    }
    // Fields are parted by "；", so a list cell shows as many of them as fit.
    QString separator() const { return u"'；'"_s; }
    // rtrim strips the '；' left after the last changed field, so "A=1；B=2；" becomes "A=1；B=2".
    QString trimmed(const QString& lines) const { return u"rtrim(%1, %2)"_s.arg(lines, separator()); }

    // "Column=value" of a row's columns other than its key.
    QString allFields(const TableDefinition& table, const QString& row) const
    {
        QStringList lines;
        for (const ColumnDefinition& field : table.columns)
            if (field.kind != ColumnKind::Key)
                lines << u"'%1=' || %2"_s.arg(field.name, shown(row, field));
        // For columns A and B on the file this gives "'A=' || ifnull(new.A, '') || '；' || 'B=' ||
        // ifnull(new.B, '')".
        return lines.join(u" || %1 || "_s.arg(separator()));
    }
    // The changed columns only, as they were (row "old") or are (row "new").
    QString changedFields(const TableDefinition& table, const QString& row) const
    {
        QStringList lines;
        for (const ColumnDefinition& field : table.columns) {
            const QString old = column(u"old"_s, field.name);
            const QString now = column(u"new"_s, field.name);
            // Each column adds "Name=value；" only when its old and new text differ, and ''
            // otherwise. Unlike allFields, this loop also includes the key column.
            lines << u"case when %1 then '%2=' || %3 || %4 else '' end"_s.arg(differs(old, now), field.name,
                                                                              shown(row, field), separator());
        }
        return trimmed(lines.join(u" || "_s));
    }
    QString anyChanged(const TableDefinition& table) const
    {
        // The update trigger fires only when this holds, so saving a row with the same shown
        // values writes no line.
        QStringList tests;
        for (const ColumnDefinition& field : table.columns)
            tests << differs(column(u"old"_s, field.name), column(u"new"_s, field.name));
        return u"("_s + tests.join(u" or "_s) + u')';
    }

    QString insertLine(const LoggedTable& logged, const QString& action, const QString& key,
                       const QString& old, const QString& now) const
    {
        const QString time = logTime(m_server);
        // On the server a missing qirvo.account setting gives null (missing_ok is true), which
        // becomes ''. On the file the account comes from the temporary session row.
        const QString account = m_server ? u"coalesce(current_setting('qirvo.account', true), '')"_s
                                         : u"(select Account from qirvo_session)"_s;
        const QString table = m_server ? ServerTableName(u"ChangeLog"_s) : u"ChangeLog"_s;
        // kind, action and table are spliced in as quoted literals from the fixed loggedTables
        // entries; the key goes through text() like the fields.
        return u"insert into %1 (LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, LogOld, LogNew) "
               u"values (%2, %3, '%4', '%5', '%6', %7, %8, %9)"_s.arg(
                   table, time, account, logged.kind, action, logged.table, text(key), old, now);
    }

private:
    bool m_server;
};

} // namespace

QString logTime(bool server)
{
    // Local time to the second, in the same "YYYY-MM-DD HH:MM:SS" text form on both stores.
    return server ? u"to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"_s
                  : u"strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')"_s;
}

const QList<LoggedTable>& loggedTables()
{
    // Each entry holds the table, the label written as LogKind, and the column copied into LogKey;
    // Price is keyed by PriceCounter.
    static const QList<LoggedTable> tables{
        {u"RecordTable"_s, u"计件记录"_s, u"RecordIndex"_s}, {u"jcheng"_s, u"奖惩"_s, u"jchengIndex"_s},
        {u"Payfor"_s, u"工资表"_s, u"PayforIndex"_s},        {u"Counter"_s, u"工种"_s, u"CounterIndex"_s},
        {u"Price"_s, u"工价"_s, u"PriceCounter"_s},          {u"User"_s, u"员工"_s, u"UserName"_s},
    };
    return tables;
}

QStringList fileGuards()
{
    QStringList statements;
    const auto closed = [](const QString& date) {
        return u"exists (select 1 from ClosedPeriod where %1 between ClosedStart and ClosedEnd)"_s.arg(date);
    };
    for (const GuardedTable& guarded : GuardedTables) {
        const QString oldDate = u"old."_s + guarded.dateColumn;
        const QString newDate = u"new."_s + guarded.dateColumn;
        const QString refuse = u"begin select raise(abort, '%1'); end"_s.arg(ClosedPeriodMarker);
        // An insert tests the new date and a delete the old. An update tests both, so a row can be
        // moved neither into nor out of a closed period.
        statements << u"create trigger %1ClosedInsert before insert on [%1] when %2 %3"_s.arg(
                          guarded.table, closed(newDate), refuse)
                   << u"create trigger %1ClosedUpdate before update on [%1] when %2 or %3 %4"_s.arg(
                          guarded.table, closed(oldDate), closed(newDate), refuse)
                   << u"create trigger %1ClosedDelete before delete on [%1] when %2 %3"_s.arg(
                          guarded.table, closed(oldDate), refuse);
    }
    return statements;
}

QStringList serverGuards()
{
    QStringList statements;
    for (const GuardedTable& guarded : GuardedTables) {
        const QString table = guarded.table.toLower();
        const QString date = guarded.dateColumn.toLower();
        // The %1 and %2 left in this text are filled later with "old" or "new" and the date
        // column.
        const QString closed =
            u"exists (select 1 from closedperiod where %1.%2 between closedstart and closedend)"_s;
        // One function serves every operation through TG_OP. Before an insert the old row isn't
        // tested, and before a delete the new one isn't. Returning new or old lets the write go
        // ahead, while an exception stops it.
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
end $$)"_s.arg(table, closed.arg(u"old"_s, date), ClosedPeriodMarker, closed.arg(u"new"_s, date))
                   << u"create trigger qirvo_closed before insert or update or delete on %1 for each row "
                      u"execute function qirvo_closed_%2()"_s.arg(ServerTableName(guarded.table), table);
    }
    return statements;
}

QStringList serverLogTriggers()
{
    const Words words(true);
    QStringList statements;
    for (const LoggedTable& logged : loggedTables()) {
        const TableDefinition& table = definitionOf(logged.table);
        const QString name = logged.table.toLower();
        // After-trigger functions return null because the result is ignored. An update writes a
        // line only when anyChanged holds, and the old and new columns list just the changed
        // fields.
        statements << uR"(create function qirvo_log_%1() returns trigger language plpgsql as $$
begin
  if coalesce(current_setting('qirvo.quiet', true), '') = '1' then return null; end if;
  if TG_OP = 'INSERT' then
    %2;
  elsif TG_OP = 'UPDATE' then
    if %3 then %4; end if;
  else
    %5;
  end if;
  return null;
end $$)"_s.arg(name,
                      words.insertLine(logged, u"新增"_s, words.column(u"new"_s, logged.keyColumn), u"''"_s,
                                       words.allFields(table, u"new"_s)),
                      words.anyChanged(table),
                      words.insertLine(logged, u"修改"_s, words.column(u"new"_s, logged.keyColumn),
                                       words.changedFields(table, u"old"_s),
                                       words.changedFields(table, u"new"_s)),
                      words.insertLine(logged, u"删除"_s, words.column(u"old"_s, logged.keyColumn),
                                       words.allFields(table, u"old"_s), u"''"_s))
                   << u"create trigger qirvo_log after insert or update or delete on %1 for each row "
                      u"execute function qirvo_log_%2()"_s.arg(ServerTableName(logged.table), name);
    }
    return statements;
}

QStringList fileSession()
{
    const Words words(false);
    // The session table is temporary, so each connection has its own. The insert adds its single
    // row only when the table is empty, which lets fileSession be run again without resetting
    // Account or Quiet.
    QStringList statements{
        u"create temp table if not exists qirvo_session (Account text, Quiet integer)"_s,
        u"insert into qirvo_session select '', 0 where not exists (select 1 from qirvo_session)"_s};
    // Each trigger's when clause starts with this test, so Quiet = 1 silences every logged table
    // at once.
    const QString loud = u"(select Quiet from qirvo_session) = 0"_s;
    for (const LoggedTable& logged : loggedTables()) {
        const TableDefinition& table = definitionOf(logged.table);
        // Triggers are named qirvo_log_<table>_<event>, for example qirvo_log_Counter_update. The
        // "main." prefix names the file's own table.
        const QString trigger =
            u"create temp trigger if not exists qirvo_log_%1_%2 after %2 on main.[%1] when %3 "
            u"begin %4; end"_s;
        statements
            << trigger.arg(logged.table, u"insert"_s, loud,
                           words.insertLine(logged, u"新增"_s, words.column(u"new"_s, logged.keyColumn),
                                            u"''"_s, words.allFields(table, u"new"_s)))
            << trigger.arg(logged.table, u"update"_s, loud + u" and "_s + words.anyChanged(table),
                           words.insertLine(logged, u"修改"_s, words.column(u"new"_s, logged.keyColumn),
                                            words.changedFields(table, u"old"_s),
                                            words.changedFields(table, u"new"_s)))
            << trigger.arg(logged.table, u"delete"_s, loud,
                           words.insertLine(logged, u"删除"_s, words.column(u"old"_s, logged.keyColumn),
                                            words.allFields(table, u"old"_s), u"''"_s));
    }
    return statements;
}

} // namespace ChangeLogSchema
