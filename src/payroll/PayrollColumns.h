#pragma once

#include "GridColumn.h"

#include <QList>

// The payroll's columns with their footer sums, as the working list and a paid payroll show them.
QList<GridColumn> PayrollColumns();
