/*
 * Builds the program's database on a PostgreSQL server and brings older ones to the newest
 * version. create fills an empty database in one transaction: the citext extension, the
 * compatibility functions, the tables of version 2 or earlier, their indexes, the delivered
 * accounts and the marker at the current version. It then runs the statements of every upgrade
 * step, so a new database is built the same way as an upgraded one. checkAndUpgrade reads the
 * marker through versionOf and, under a lock on the marker table, runs only the steps newer than
 * the version it finds.
 */
#include "ServerSchema.h"

#include "ChangeLogSchema.h"
#include "QirvoError.h"
#include "Schema.h"
#include "ServerAddress.h"
#include "ServerRights.h"
#include "TableDefinitions.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// The file's Round and InStr are functions of the program's own (ties to even; letter case
// ignored). The server gets the same: PostgreSQL's round(numeric, int) rounds ties away from zero,
// so round(double precision, int) is defined here, computed as the file computes it.
const char16_t* const Functions[] = {
    uR"(create function round(value double precision, decimals integer) returns double precision
        language sql immutable strict parallel safe
        return pg_catalog.round(value / power(10::double precision, -decimals)) *
               power(10::double precision, -decimals))",
    // Numbers written in a statement are numeric on the server; they round as the file's do.
    uR"(create function round(value numeric, decimals integer) returns double precision
        language sql immutable strict parallel safe
        return round(value::double precision, decimals))",
    uR"(create function round(value numeric) returns double precision
        language sql immutable strict parallel safe
        return round(value::double precision, 0))",
    // As in Basic: nothing is found in an empty text, and an empty text at the start of any other.
    uR"(create function instr(haystack text, needle text) returns integer
        language sql immutable strict parallel safe
        return case when haystack = '' then 0 else strpos(lower(haystack), lower(needle)) end)",
    uR"(create function iif(test boolean, yes anycompatible, no anycompatible) returns anycompatible
        language sql immutable parallel safe
        as $$ select case when test then yes else no end $$)",
    uR"(create function ifnull(value anycompatible, otherwise anycompatible) returns anycompatible
        language sql immutable parallel safe
        as $$ select coalesce(value, otherwise) $$)",
    // The values of a JSON array as rows, as SQLite's json_each gives them: a list of names travels
    // as one bound value.
    uR"(create function json_each(list text) returns table (value text)
        language sql immutable strict parallel safe
        as $$ select json_array_elements_text(list::json) $$)",
    // SQLite's total(): a sum that is 0 over no rows.
    uR"(create aggregate total(double precision) (sfunc = float8pl, stype = double precision, initcond = '0'))",
};

// Built after the tables in create. The covered indexes carry counter, number and sum in the index
// itself, so totals by date or by name can be read from the index alone.
const char16_t* const Indexes[] = {
    u"create index recordbyserial on \"recordtable\" (recordserial)",
    u"create index recordbydatecovered on \"recordtable\" (recordrecorddate, recordindex) "
    u"include (recordcounter, recordnumber, recordsum)",
    u"create index recordbyuserdatecovered on \"recordtable\" (recorduser, recordrecorddate) "
    u"include (recordcounter, recordnumber, recordsum)",
    u"create index jchengbyuserdate on \"jcheng\" (jchenguser, jchengdate)",
    u"create index pricebycounter on \"price\" (pricecounter)",
    u"create index userbyname on \"user\" (username)",
    u"create index counterbyserial on \"counter\" (counterserial)",
    u"create index payforbyenable on \"payfor\" (payforenable)",
};

// The first server databases were of version 2; the steps from there on, as on the file.
constexpr int FirstServerVersion = 2;

// Keep the steps in ascending version order. Both callers run them in list order: create runs all
// of them, and checkAndUpgrade runs those above the stored version. A database of version 4 gets
// steps 5 and 6, in that order.
const QList<SchemaUpgrade>& upgrades()
{
    // Built once, on the first call. Step 3 also copies the names of the entries already present
    // into qirvo_entry_names, so an upgraded database starts with a complete list.
    static const QList<SchemaUpgrade> steps{
        {3,
         CreateStatementsOfVersion(3, ServerCreateStatement) +
             QStringList{
                 u"create index changelogbytime on \"changelog\" (logtime, logindex)"_s,
                 // The names that have entries, kept by the server: the search finds the names
                 // containing a text among a few thousand instead of walking a million entries.
                 u"create table qirvo_entry_names (name citext primary key)"_s,
                 uR"(create function qirvo_entry_name() returns trigger language plpgsql as $$
begin
  insert into qirvo_entry_names (name) values (new.recorduser) on conflict do nothing;
  return null;
end $$)"_s,
                 u"create trigger qirvo_entry_name after insert or update of recorduser on \"recordtable\" "
                 u"for each row when (new.recorduser is not null) execute function qirvo_entry_name()"_s,
                 u"insert into qirvo_entry_names select distinct recorduser from \"recordtable\" "
                 u"where recorduser is not null"_s} +
             ChangeLogSchema::serverGuards() + ChangeLogSchema::serverLogTriggers()},
        {4, CreateStatementsOfVersion(4, ServerCreateStatement) + ChangeLogSchema::serverVersion4()},
        // Accounts as roles, rights held by the server.
        {5, ServerRights::version5()},
        {6, ServerRights::version6()},
    };
    return steps;
}

// The error carries the driver's message and the statement itself, so the callers' catch blocks
// can roll back and the message shows what failed.
void run(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql))
        throw QirvoError(u"建立数据库失败：%1\n%2"_s.arg(query.lastError().text(), sql));
}

// Counts only the tables of current_schema(); tables in other schemas do not make a database count
// as used.
int tableCount(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(u"select count(*) from pg_tables where schemaname = current_schema()"_s) || !query.next())
        throw QirvoError(u"无法读取数据库的表：%1"_s.arg(query.lastError().text()));
    return query.value(0).toInt();
}

} // namespace

void ServerSchema::create(const QSqlDatabase& database)
{
    // Checked before the transaction starts: a database with any table at all is refused
    // untouched.
    if (tableCount(database) > 0)
        throw QirvoError(u"数据库 %1 中已经有表，未作改动。本软件只在空的数据库中建立自己的表。"_s.arg(
            database.databaseName()));
    // The copy drives the same connection; it is needed only because transaction() and commit()
    // are not const.
    QSqlDatabase db = database;
    if (!db.transaction())
        throw QirvoError(u"建立数据库失败：%1"_s.arg(db.lastError().text()));
    QSqlQuery query(db);
    try {
        // citext is needed by qirvo_entry_names, which step 3 makes. "if not exists" accepts a
        // database where the extension is already installed.
        run(query, u"create extension if not exists citext"_s);
        for (const char16_t* statement : Functions)
            run(query, QString::fromUtf16(statement));
        // Only the tables present by version 2; later ones come from the upgrade steps below,
        // exactly as on a database that started at version 2.
        for (const TableDefinition& table : QirvoTables())
            if (table.since <= FirstServerVersion)
                run(query, ServerCreateStatement(table));
        for (const char16_t* statement : Indexes)
            run(query, QString::fromUtf16(statement));
        // The accounts go into table Power first; step 5 turns them into roles.
        Schema::addDeliveredAccounts(db, ServerTableName(u"Power"_s));
        run(query, u"create table qirvo_schema (application text primary key, version integer not null)"_s);
        // The marker already says the current version although the steps have still to run.
        // Nothing is visible to other connections before the commit.
        query.prepare(u"insert into qirvo_schema (application, version) values ('Qirvo', ?)"_s);
        query.addBindValue(Schema::CurrentVersion);
        if (!query.exec())
            throw QirvoError(u"建立数据库失败：%1"_s.arg(query.lastError().text()));
        for (const SchemaUpgrade& step : upgrades())
            for (const QString& statement : step.statements)
                run(query, statement);
    } catch (const QirvoError&) {
        // PostgreSQL undoes the created tables and functions with the transaction, so the rollback
        // leaves the database empty again.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // Read before the rollback, which could replace lastError with its own.
        const QString reason = db.lastError().text();
        db.rollback();
        throw QirvoError(u"建立数据库失败：%1"_s.arg(reason));
    }
}

// For each table with a key column, setval(..., max + 1, false) makes the next generated key max +
// 1 itself. A largest key of 250 gives 251, and an empty table gives 1. pg_get_serial_sequence
// takes the column name literally, hence the lower-case key. There is no transaction, so a failure
// leaves the tables before it already renumbered.
void ServerSchema::renumberAfterKeys(const QSqlDatabase& database)
{
    QSqlQuery statement(database);
    for (const TableDefinition& table : QirvoTables())
        if (const QString key = KeyColumn(table); !key.isEmpty())
            run(statement,
                u"select setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%2), 0) + 1, false) from %1"_s
                    .arg(ServerTableName(table.name), key.toLower()));
}

// to_regclass yields null rather than an error when the table is missing, so a foreign database
// gives an empty result instead of a failed statement. A marker table without the 'Qirvo' row
// gives an empty result too.
std::optional<int> ServerSchema::versionOf(const QSqlDatabase& database)
{
    QSqlQuery query(database);
    if (!query.exec(u"select to_regclass('qirvo_schema') is not null"_s) || !query.next())
        throw QirvoError(u"无法读取数据库的版本：%1"_s.arg(query.lastError().text()));
    if (!query.value(0).toBool())
        return std::nullopt;
    if (!query.exec(u"select version from qirvo_schema where application = 'Qirvo'"_s))
        throw QirvoError(u"无法读取数据库的版本：%1"_s.arg(query.lastError().text()));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

int ServerSchema::checkAndUpgrade(const QSqlDatabase& database, const QString& shownName)
{
    const std::optional<int> version = versionOf(database);
    if (!version)
        throw QirvoError(
            u"服务器上的数据库 %1 不是本软件的数据库（没有本软件的标记），本软件不能使用它。\n"
            u"请用 qirvo-makedb --database 地址 在一个新的数据库中建立本软件的表。"_s.arg(shownName));
    if (*version > Schema::CurrentVersion)
        throw QirvoError(u"服务器上的数据库 %1 来自更新版本的本软件（数据库版本 %2，本软件只认识到版本 %3），"
                         u"本软件不能使用它。请用新版本的软件打开它。"_s.arg(shownName)
                             .arg(*version)
                             .arg(Schema::CurrentVersion));
    // The usual case, taking no transaction and no lock.
    if (*version == Schema::CurrentVersion)
        return *version;
    QSqlDatabase db = database;
    if (!db.transaction())
        throw QirvoError(u"无法升级服务器上的数据库 %1：%2"_s.arg(shownName, db.lastError().text()));
    QSqlQuery query(db);
    try {
        // One workstation upgrades; the others wait here and then find the newest version.
        run(query, u"lock table qirvo_schema in exclusive mode"_s);
        // Read again under the lock, because another workstation may have upgraded between the
        // first read and the lock. If the first read gave 4 and another committed 6, no step runs
        // and the update only writes the version again.
        const std::optional<int> locked = versionOf(db);
        for (const SchemaUpgrade& step : upgrades())
            if (step.version > *locked)
                for (const QString& statement : step.statements)
                    run(query, statement);
        // Written in the same transaction as the steps, so the version and the tables change
        // together or not at all.
        run(query, u"update qirvo_schema set version = %1 where application = 'Qirvo'"_s.arg(
                       Schema::CurrentVersion));
    } catch (const QirvoError& error) {
        // Any failed step undoes every earlier one; the message adds who can run the upgrade.
        db.rollback();
        // The upgrade makes roles and grants rights: the workstations' own roles may not.
        throw QirvoError(u"无法升级服务器上的数据库 %1，数据库未作改动：%2\n"
                         u"升级要由数据库的所有者（能建立角色的数据库用户，例如 postgres）来做："
                         u"qirvo-makedb --database 地址。"_s.arg(shownName, error.message()));
    }
    if (!db.commit()) {
        const QString reason = db.lastError().text();
        db.rollback();
        throw QirvoError(u"无法升级服务器上的数据库 %1：%2"_s.arg(shownName, reason));
    }
    // The version before the upgrade, not the one now stored.
    return *version;
}

// Works on the server's maintenance connection, since the target database may not exist yet. The
// inner block destroys the query and the handle before the scope guard removes the connection
// name, which Qt expects to be unused by then.
bool ServerSchema::createDatabaseIfMissing(const ServerAddress& address)
{
    const QString connectionName = u"qirvo-maintenance"_s;
    const auto forget = qScopeGuard([&] { QSqlDatabase::removeDatabase(connectionName); });
    bool created = false;
    {
        QSqlDatabase maintenance = address.maintenance().open(connectionName);
        QSqlQuery query(maintenance);
        query.prepare(u"select count(*) from pg_database where datname = ?"_s);
        query.addBindValue(address.databaseName());
        if (!query.exec() || !query.next())
            throw QirvoError(u"无法查看服务器上的数据库：%1"_s.arg(query.lastError().text()));
        if (query.value(0).toInt() == 0) {
            // The name is bound for the lookup, but create database takes an identifier, which
            // cannot be bound, so the driver quotes it instead.
            const QString name =
                maintenance.driver()->escapeIdentifier(address.databaseName(), QSqlDriver::TableName);
            // PostgreSQL accepts an encoding other than the template's only when copying
            // template0, so UTF8 is possible whatever template1 uses.
            if (!query.exec(u"create database %1 encoding 'UTF8' template template0"_s.arg(name)))
                throw QirvoError(u"无法在服务器上建立数据库 %1：%2"_s.arg(address.databaseName(),
                                                                          query.lastError().text()));
            created = true;
        }
    }
    return created;
}
