#pragma once

#include "Condition.h"
#include "GridColumn.h"
#include "RowWrites.h"

#include <QString>

class Query;

struct WorkTypeFields
{
    QString serial;
    QString name;
    QString unit;
    QString remark;
};

// The work types in [Counter] with their prices in Price. Writes are all or nothing.
class WorkTypeStore
{
public:
    // The row as read goes to shown, for save().
    // Opens the work types the condition selects, as their list shows them.
    static void openList(Query& list, const Condition& condition = {});
    // Opens every work type with its prices, one row a price (a work type without one in a row of its
    // own), read only; priceListColumns() titles them as the import reads them.
    static void openPriceList(Query& list);
    static QList<GridColumn> priceListColumns();
    // Opens the prices of the work type, to be edited in place; none for a work type not yet stored (0).
    static void openPrices(Query& prices, int index);
    static WorkTypeFields load(int index, ShownRow* shown = nullptr);
    // Whether any work type carries the code, letter case aside.
    static bool serialTaken(const QString& serial);
    // Writes a new work type with its pending price rows, all or nothing, and returns its key.
    static int add(const WorkTypeFields& fields, Query& prices);
    // Writes the pending price rows and the fields together, or nothing when either fails; refused
    // when the work type or a changed price no longer holds what was shown.
    static void save(int index, const ShownRow& shown, const WorkTypeFields& fields, Query& prices);
    // How many entries are of the work type.
    static int entryCount(int index);
    // Deletes the work type and its prices; throws when the work type is no longer there or
    // entries use it.
    static void remove(int index);
};
