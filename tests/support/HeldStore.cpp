/*
 * Puts the test database out of reach, as another program would. On the server it terminates every
 * other backend connected to the current database once, leaving nothing to release. On the file it
 * opens its own named SQLite connection and holds an exclusive transaction, until release() rolls
 * that transaction back and removes the connection.
 */
#include "HeldStore.h"

#include "PlainSql.h"
#include "TestDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

HeldStore::HeldStore(TestDatabase& database)
{
    if (database.onServer()) {
        QString error;
        if (!RunPlainSql(database,
                         u"select pg_terminate_backend(pid) from pg_stat_activity where datname = "
                         u"current_database() and pid <> pg_backend_pid()"_s,
                         &error))
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        // On the server m_connection stays empty, so release() and the destructor return at once.
        return;
    }
    m_connection = u"another program"_s;
    QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connection);
    holder.setDatabaseName(database.path());
    QSqlQuery lock(holder);
    if (!holder.open() || !lock.exec(u"begin exclusive"_s))
        QTest::qFail(qPrintable(lock.lastError().text()), __FILE__, __LINE__);
}

HeldStore::~HeldStore()
{
    release();
}

void HeldStore::release()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase holder = QSqlDatabase::database(m_connection, false);
        QSqlQuery(holder).exec(u"rollback"_s);
        holder.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // Clearing the name turns a second release(), such as the destructor's after an explicit call,
    // into a no-op.
    m_connection.clear();
}
