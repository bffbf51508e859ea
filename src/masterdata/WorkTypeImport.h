#pragma once

#include "ImportPlan.h"

// Work types and their unit prices brought in from a price list: 工种编号, 工种名称, 单位 (or 工种单位),
// 备注, and the prices either as one or more columns whose titles begin with 单价 (计件单价 too) or
// as one row per price, the work type's number repeated; 单价备注 gives a price its remark. Each
// work type is written as the work-type editor writes it: its row, then its prices.
class WorkTypeImport
{
public:
    // Throws QirvoError when the file has no title row with the work types' numbers, or the work
    // types cannot be read.
    explicit WorkTypeImport(const QList<SheetRow>& rows);

    // One planned row a work type, on the first line that names it.
    QList<PlannedRow> plan(WhenExisting existing) const;
    // Writes every work type the plan adds or updates in one transaction, each row logged; an
    // updated work type's prices become those of the file when the file gives prices. Returns the
    // work types written; none (and nothing written) when progress stopped it. Throws QirvoError,
    // writing nothing, when the database refuses any row.
    std::optional<int> write(WhenExisting existing, const ImportProgress& progress = {}) const;

private:
    struct Price
    {
        double value = 0;
        QString remark;
    };
    struct WorkType
    {
        int line = 0;
        QString serial;
        QString name;
        QString unit;
        QString remark;
        QList<Price> prices;
        QString refusal;
        // The stored work type of the same number; 0 when there is none.
        int storedIndex = 0;
    };

    QList<WorkType> m_workTypes;
    bool m_givesPrices = false;
};
