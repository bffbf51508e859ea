/*
 * Opens an SQLite file under one fixed connection name, and closes and unregisters it when the
 * object ends or opening fails.
 */
#include "ScratchConnection.h"

#include "QirvoError.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {

const QString Name = u"qirvo-scratch"_s;

} // namespace

ScratchConnection::ScratchConnection(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, Name);
    db.setDatabaseName(path);
    if (!db.open()) {
        const QString error = db.lastError().text();
        // The local handle is dropped first, since Qt's removeDatabase warns of a connection still
        // in use.
        db = {};
        QSqlDatabase::removeDatabase(Name);
        throw QirvoError(u"无法建立数据库文件：%1\n%2"_s.arg(path, error));
    }
}

ScratchConnection::~ScratchConnection()
{
    QSqlDatabase::database(Name, false).close();
    QSqlDatabase::removeDatabase(Name);
}

QSqlDatabase ScratchConnection::database() const
{
    return QSqlDatabase::database(Name, false);
}
