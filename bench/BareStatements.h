#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

// The lower bound for this design: the same statement prepared, bound and run on a connection of
// its own with the store's client library alone, every column of every row read once.
class BareStatements
{
public:
    virtual ~BareStatements() = default;
    // Runs the statement, written in the program's words, and returns its number of rows.
    virtual int run(const QString& sql, const QVariantList& params = {}) = 0;
    // The numbers of a statement's single row.
    virtual QList<double> numbers(const QString& sql) = 0;
    // Every row of the statement as the texts of its columns.
    virtual QList<QStringList> table(const QString& sql, const QVariantList& params = {}) = 0;

    // The file's path, or a server's postgresql:// address.
    static std::unique_ptr<BareStatements> open(const QString& store);
};

class BareFile : public BareStatements
{
public:
    explicit BareFile(const QString& path);
    ~BareFile() override;
    int run(const QString& sql, const QVariantList& params = {}) override;
    QList<double> numbers(const QString& sql) override;
    QList<QStringList> table(const QString& sql, const QVariantList& params = {}) override;

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params, QList<QByteArray>& texts);

    sqlite3* m_db = nullptr;
};

// Through libpq, the statement put in the server's words as the program's dialect puts it.
class BareServer : public BareStatements
{
public:
    explicit BareServer(const QString& url);
    ~BareServer() override;
    int run(const QString& sql, const QVariantList& params = {}) override;
    QList<double> numbers(const QString& sql) override;
    QList<QStringList> table(const QString& sql, const QVariantList& params = {}) override;

private:
    using Result = std::unique_ptr<pg_result, void (*)(pg_result*)>;
    Result execute(const QString& sql, const QVariantList& params);

    pg_conn* m_db = nullptr;
};
