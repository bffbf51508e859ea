#pragma once

#include <QString>

// Rounds to the given number of decimals, ties going to the even neighbour, the way the amounts
// and the payroll sums have always been rounded: divide by the step, round, multiply by the step.
double roundHalfEven(double value, int decimals);
// The value so rounded, written with exactly that many decimals; a rounded-away negative is 0, not -0.
QString fixedDecimals(double value, int decimals);
