#pragma once

#include "ImportPlan.h"

#include <QVariant>

// Workers brought in from a table file, titled as the roster shows them (员工姓名 or 姓名, 年龄,
// 性别, 联系电话, 入厂日期 or 入厂时间, 工种, 身份证号 or 身份证, 家庭住址 or 联系地址, 基本工资), in any
// order; a column the file lacks stays empty for a new worker and as it was for one updated.
class RosterImport
{
public:
    // Reads the rows and checks each against the file and the roster. Throws QirvoError when the
    // file has no title row with the workers' names, or the roster cannot be read.
    explicit RosterImport(const QList<SheetRow>& rows);

    QList<PlannedRow> plan(WhenExisting existing) const;
    // Writes every row the plan adds or updates, all in one transaction, each row logged. Refused
    // rows are left out. Returns the rows written; none (and nothing written) when progress
    // stopped it. Throws QirvoError, writing nothing, when the database refuses any row.
    std::optional<int> write(WhenExisting existing, const ImportProgress& progress = {}) const;

private:
    struct Worker
    {
        int line = 0;
        QString name;
        QString refusal;
        bool exists = false;
        // The roster's columns the file gives, by column name.
        QVariantList values;
    };

    QStringList m_columns;
    QList<Worker> m_workers;
};
