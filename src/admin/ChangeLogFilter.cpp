#include "ChangeLogFilter.h"

#include "ChangeLogSchema.h"

using namespace Qt::StringLiterals;

QStringList ChangeLogKinds()
{
    QStringList kinds;
    for (const ChangeLogSchema::LoggedTable& table : ChangeLogSchema::loggedTables())
        kinds << table.kind;
    return kinds + QStringList{u"生成工资表"_s, u"结账"_s,     u"反结账"_s,   u"修改密码"_s, u"添加用户"_s,
                               u"删除用户"_s,   u"修改用户"_s, u"备份数据"_s, u"恢复数据"_s};
}

Condition BuildChangeLogFilter(const ChangeLogChoices& choices)
{
    Condition filter;
    // Times are "yyyy-MM-dd HH:mm:ss": a day's lines sort from its date up to the next day's.
    if (choices.dateRange)
        filter.append(u" and LogTime >= ? and LogTime < ?"_s,
                      {choices.start.toString(Qt::ISODate), choices.end.addDays(1).toString(Qt::ISODate)});
    if (choices.account != AllChoice)
        filter.append(u" and LogAccount=?"_s, {choices.account});
    if (choices.kind != AllChoice)
        filter.append(u" and LogKind=?"_s, {choices.kind});
    return filter;
}

QString ChangeLogSql(const Condition& filter)
{
    // The fields under the titles the lists give them, in the list, its print and its export.
    return u"select LogIndex, LogTime, LogAccount, LogKind, LogAction, LogTable, LogKey, "
           u"qirvo_titled(LogOld) "
           u"as LogOld, qirvo_titled(LogNew) as LogNew from ChangeLog where 0=0"_s +
           filter.text + u" order by LogTime desc, LogIndex desc"_s;
}
