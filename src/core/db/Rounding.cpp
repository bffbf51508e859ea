#include "Rounding.h"

#include <cmath>

double roundHalfEven(double value, int decimals)
{
    const double step = std::pow(10.0, -decimals);
    // Rounded to more tens than a double can count, every value is 0.
    if (std::isinf(step))
        return 0.0;
    const double scaled = value / step;
    // Past the digits a double holds there is nothing left to round; dividing by a step that
    // underflowed to 0 would give no number at all.
    if (!std::isfinite(scaled) || std::abs(scaled) >= 0x1p52)
        return value;
    // nearbyint follows the default rounding mode, which sends ties to the even integer.
    return std::nearbyint(scaled) * step;
}

QString fixedDecimals(double value, int decimals)
{
    return QString::number(roundHalfEven(value, decimals) + 0.0, 'f', decimals);
}
