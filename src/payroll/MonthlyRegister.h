#pragma once

#include "Condition.h"

#include <QString>

class Query;

// What the clerk chose above the monthly register: the year, and as in 查找 a worker's name (or part
// of it) and a work type, each AllChoice for no restriction.
struct RegisterChoices
{
    int year = 0;
    QString worker;
    QString workType;
};

// 月度汇总 reads the entries and rewards themselves, not a generated payroll, so it is right for
// any year: one row a worker (RegisterUser) with the piece-work amount of each month (M1 to M12),
// the year's rewards and punishments (Rewards, and Punishments as the negative sum), and
// RegisterSum, their total; every amount rounded to 3 decimals. A worker with rewards or
// punishments but no entries is listed too, unless a work type is chosen.
void OpenMonthlyRegister(Query& query, const RegisterChoices& choices);
// The one grouped statement behind it, with its values.
Condition MonthlyRegisterStatement(const RegisterChoices& choices);
