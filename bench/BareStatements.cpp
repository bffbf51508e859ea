/*
 * Runs raw SQL statements against either a SQLite file or a PostgreSQL server, chosen by open()
 * from the store's prefix, as the floor the benchmark compares the program with. BareFile prepares
 * each statement with sqlite3, binding integers and doubles natively and everything else as UTF-8
 * text that the caller's list keeps alive until the statement is finalized. BareServer first
 * passes the statement through the program's SqlDialect for the server, then turns its ? marks
 * into libpq's numbered $n, and sends every parameter as text. Any failed open, prepare, step or
 * execution ends the process through qFatal, so callers never receive partial results.
 */
#include "BareStatements.h"

#include "SqlDialect.h"

#include <QDate>
#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// Turns a parameter into the UTF-8 text a store receives when it is not bound natively: dates in
// ISO year-month-day form, doubles with 17 significant digits so the text reads back as the same
// double, anything else through QVariant's own string conversion.
QByteArray parameterText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

// libpq numbers its parameters; the program's statements mark them with "?" outside literals.
QString numberedParameters(const QString& sql)
{
    QString numbered;
    bool inLiteral = false;
    int next = 0;
    for (const QChar c : sql) {
        // Each quote flips the literal state, so a doubled quote inside a literal flips it twice
        // and leaves it unchanged; for example select ? where a='?' and b=? becomes select $1
        // where a='?' and b=$2.
        if (c == u'\'')
            inLiteral = !inLiteral;
        if (c == u'?' && !inLiteral)
            numbered += u'$' + QString::number(++next);
        else
            numbered += c;
    }
    return numbered;
}

} // namespace

std::unique_ptr<BareStatements> BareStatements::open(const QString& store)
{
    if (store.startsWith(u"postgresql://"_s))
        return std::make_unique<BareServer>(store);
    return std::make_unique<BareFile>(store);
}

BareFile::BareFile(const QString& path)
{
    // Opened read-write without SQLITE_OPEN_CREATE, so a path naming no existing database ends the
    // process instead of creating an empty file.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
    // A statement that meets a lock held by another connection, as in the concurrent figure's
    // eight threads, retries for up to 10,000 ms before failing.
    sqlite3_busy_timeout(m_db, 10000);
}

BareFile::~BareFile()
{
    sqlite3_close(m_db);
}

// The caller owns texts and must keep it until the statement is finalized: the text bindings use
// SQLITE_STATIC, so SQLite reads the byte arrays' buffers in place instead of copying them.
sqlite3_stmt* BareFile::prepare(const QString& sql, const QVariantList& params, QList<QByteArray>& texts)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        qFatal("bare statement failed: %s", sqlite3_errmsg(m_db));
    // The i-th value binds to position i + 1, the i-th ? of the statement; Int and LongLong both
    // go through the 64-bit binder.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params[i];
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            texts << parameterText(value);
            sqlite3_bind_text(statement, i + 1, texts.last().constData(), -1, SQLITE_STATIC);
        }
    }
    return statement;
}

int BareFile::run(const QString& sql, const QVariantList& params)
{
    QList<QByteArray> texts;
    sqlite3_stmt* statement = prepare(sql, params, texts);
    int rows = 0;
    int step;
    // Every column's text is fetched and thrown away, so the time includes converting each value
    // as a display would.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            sqlite3_column_text(statement, column);
        ++rows;
    }
    // Any result other than the end of the rows, such as a constraint failure on an insert, is
    // fatal.
    if (step != SQLITE_DONE)
        qFatal("bare statement failed: %s", sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return rows;
}

QList<QStringList> BareFile::table(const QString& sql, const QVariantList& params)
{
    QList<QByteArray> texts;
    sqlite3_stmt* statement = prepare(sql, params, texts);
    QList<QStringList> rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        rows << row;
    }
    if (step != SQLITE_DONE)
        qFatal("bare statement failed: %s", sqlite3_errmsg(m_db));
    sqlite3_finalize(statement);
    return rows;
}

// Takes no parameters and reads only the first row; a statement yielding no row ends the process,
// and each column is read as a double, so count(*) comes back as a whole number in a double.
QList<double> BareFile::numbers(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    QList<double> values;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK ||
        sqlite3_step(statement) != SQLITE_ROW)
        qFatal("bare statement failed: %s", sqlite3_errmsg(m_db));
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        values << sqlite3_column_double(statement, column);
    sqlite3_finalize(statement);
    return values;
}

BareServer::BareServer(const QString& url) : m_db(PQconnectdb(url.toUtf8().constData()))
{
    if (PQstatus(m_db) != CONNECTION_OK)
        qFatal("cannot connect to %s: %s", qPrintable(url), PQerrorMessage(m_db));
}

BareServer::~BareServer()
{
    PQfinish(m_db);
}

BareServer::Result BareServer::execute(const QString& sql, const QVariantList& params)
{
    // The statement is put into the server's dialect first and only then numbered, so a translated
    // statement with two ? marks receives $1 and $2.
    const QByteArray statement =
        numberedParameters(SqlDialect(SqlDialect::Store::Server).translate(sql)).toUtf8();
    QList<QByteArray> texts;
    QList<const char*> values;
    // No types, lengths or formats are given, so the server infers each parameter's type from its
    // use; texts holds the bytes that the pointers in values refer to for the whole call.
    for (const QVariant& value : params)
        texts << parameterText(value);
    for (const QByteArray& text : texts)
        values << text.constData();
    // Result frees the PGresult through PQclear when its owner lets it go; the final 0 asks for
    // results as text.
    Result result(PQexecParams(m_db, statement.constData(), int(values.size()), nullptr, values.constData(),
                               nullptr, nullptr, 0),
                  PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    // Statements that return rows and those that do not are both accepted; anything else prints
    // the server's error with the numbered statement and ends the process.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        qFatal("bare statement failed: %s\n%s", PQerrorMessage(m_db), statement.constData());
    return result;
}

int BareServer::run(const QString& sql, const QVariantList& params)
{
    const Result result = execute(sql, params);
    const int rows = PQntuples(result.get());
    // Each value is looked up once, matching the file side, which reads every cell.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < PQnfields(result.get()); ++column)
            PQgetvalue(result.get(), row, column);
    return rows;
}

QList<double> BareServer::numbers(const QString& sql)
{
    const Result result = execute(sql, {});
    QList<double> values;
    // Row 0's values arrive as text and are parsed back into doubles.
    for (int column = 0; column < PQnfields(result.get()); ++column)
        values << QByteArray(PQgetvalue(result.get(), 0, column)).toDouble();
    return values;
}

QList<QStringList> BareServer::table(const QString& sql, const QVariantList& params)
{
    const Result result = execute(sql, params);
    QList<QStringList> rows;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        QStringList texts;
        for (int column = 0; column < PQnfields(result.get()); ++column)
            texts << QString::fromUtf8(PQgetvalue(result.get(), row, column));
        rows << texts;
    }
    return rows;
}
