/*
 * Lists the payroll's columns: the worker's name, the start and end dates typed as dates, and five
 * money columns with sum footers in set colours. Both the working payroll list and a paid payroll
 * use this list, so their grids, templates and exports match.
 */
#include "PayrollColumns.h"

using namespace Qt::StringLiterals;

// The Day-typed date columns are written to a workbook as yyyy.mm.dd text.
QList<GridColumn> PayrollColumns()
{
    constexpr auto Sum = GridColumn::Footer::Sum;
    constexpr auto Day = GridColumn::Value::Date;
    return {ListColumn(u"payforUser"_s, u"员工姓名"_s, 100),
            TypedColumn(u"payforStartDate"_s, u"开始日期"_s, 100, Day),
            TypedColumn(u"payforEndDate"_s, u"结束日期"_s, 100, Day),
            MoneyColumn(u"payforBase"_s, u"基本工资"_s, 80, Sum, Qt::red),
            MoneyColumn(u"payforjli"_s, u"奖励"_s, 80, Sum, Qt::blue),
            MoneyColumn(u"payforcfa"_s, u"惩罚"_s, 80, Sum, FooterLime),
            MoneyColumn(u"payforjjian"_s, u"计件工资"_s, 80, Sum, FooterFuchsia),
            MoneyColumn(u"PayforSum"_s, u"合计"_s, 100, Sum, FooterGreen)};
}
