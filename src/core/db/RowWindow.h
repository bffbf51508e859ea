#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <optional>

class Connection;

// How a window learns its rows' keys.
enum class KeyReading {
    // The list stands as it was opened, whatever is added meanwhile: the first screens' keys, with
    // their values where the order names one row, when it opens; a longer list's count and totals
    // too, and the rest of its keys, none newer than the newest then, at once when first reached.
    AllAtOnce,
    // The count and totals when it opens, the keys in growing runs as the rows are reached: for a
    // list read from its top, such as the change log, that grows without end.
    AsNeeded
};

// The rows of a long result, a page at a time. Opening reads the first rows' keys, in the result's
// order, and the count and totals of the chosen columns as the store computes them; a row's values
// are read, with the rest of its page, by their keys when first asked for, and only a few pages are
// kept. A list of a million rows so opens at the cost of its count and what is on the screen.
class RowWindow
{
public:
    // Null when the statement is no plain "select … from … [where …] [order by …]". keyColumn names
    // a unique key of the result's rows. Throws QirvoError, with the database's reason, on failure.
    static std::unique_ptr<RowWindow> open(Connection& connection, const QString& sql,
                                           const QVariantList& params, const QString& keyColumn,
                                           const QStringList& totalledFields, int pageRows,
                                           KeyReading keyReading = KeyReading::AllAtOnce);

    const QStringList& fields() const { return m_fields; }
    int size() const { return m_size; }
    // Throws QirvoError when the keys cannot be read.
    qint64 key(int row) const;
    // The row's values in field order; empty values for a row deleted meanwhile.
    const QVector<QVariant>& values(int row) const;
    // Forgets the row; the totals lose its values.
    void removeAt(int row);
    // The sum of a totalled field over every row, empty values skipped.
    std::optional<double> total(const QString& field) const;

private:
    RowWindow() = default;
    void fetchPage(int page) const;
    // The parameters of the page statement for these keys.
    QVariantList fetchParams(const QVector<qint64>& keys) const;
    // With keys read as needed, reads runs of keys until the row's is known or none are left.
    void readKeysTo(int row) const;
    // Keeps the first rows' values as pages, read with their keys.
    void keepPages(QVector<QVector<QVariant>> rows);
    // The row's key where it is known, 0 otherwise.
    qint64 keyAt(int row) const;
    bool keyKnown(int row) const;
    // Reads the last keys, the list's order turned round, until the row fromEnd rows before the
    // end has its key.
    void readTailKeys(int fromEnd) const;
    // Reads every key up to the greatest at opening, in order, at once.
    void readAllKeys() const;

    Connection* m_connection = nullptr;
    QString m_fetchSql;
    QVariantList m_params;
    int m_pageRows = 256;
    QStringList m_fields;
    int m_size = 0;
    mutable QVector<qint64> m_keys;
    // Where keys are read as needed: the statement giving them in order, the one going on after
    // the order's values of the last key read (empty where runs go by place), and whether all were
    // read.
    QString m_keysSql;
    QString m_keysAfterSql;
    // Where the first run is followed by every key at once: the statement giving them, and the one
    // giving the last keys from the end, with the last keys read so.
    QString m_allKeysSql;
    QString m_tailKeysSql;
    mutable QVector<qint64> m_tailKeys;
    QVariantList m_keyParams;
    mutable QVariantList m_lastOrderValues;
    mutable bool m_keysRead = true;
    QHash<QString, double> m_totals;
    mutable QHash<int, QVector<QVector<QVariant>>> m_pages;
    mutable QList<int> m_recentPages;
};
