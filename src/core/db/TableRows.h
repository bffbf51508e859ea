#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class Connection;

// The rows of one table as a dataset opened with that table writes them: each by its key, and a
// change only over the values the dataset read, so that what another workstation changed meanwhile
// is refused, never written over.
class TableRows
{
public:
    // The dataset's statement must be a select of the table alone; throws QirvoError when it is not.
    TableRows(Connection& connection, const QString& table, const QString& sql);

    const QString& table() const { return m_table; }
    // The statement with each row's key read first, as keyField; on the server in the order of the
    // key unless the statement orders the rows itself.
    QString selectWithKeys(const QString& keyField) const;

    // The table's own name of a field; throws QirvoError for a field that is no column of the table.
    QString column(const QString& field) const;

    struct Change
    {
        QString field;
        QVariant value;
        // What the dataset read, which the row must still hold; none for a column it did not read.
        std::optional<QVariant> read;
    };
    // Each throws QirvoError, in the clerk's words, when the row cannot be written.
    qint64 insert(const QList<Change>& values) const;
    void update(qint64 key, const QList<Change>& changes) const;
    void remove(qint64 key) const;
    // The row's values as the dataset's statement selects them, count of them given: what the
    // database made of a row just written.
    QVector<QVariant> fetch(qint64 key, int fieldCount) const;

private:
    Connection& m_connection;
    QString m_table;
    QString m_selectList;
    QString m_rest;
};
