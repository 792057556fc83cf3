#pragma once

#include "core/date_time.h"

#include <QString>
#include <cmath>
#include <stdexcept>

// A text that should hold a number but does not.
class NumberFormatError : public std::invalid_argument
{
public:
    using std::invalid_argument::invalid_argument;
};

// "MM/dd/yyyy hh:mm a" in the zone the value is held in: 03/07/2024 02:05 PM.
QString dateFormatter(const DateTime &value);

// "1234.5" -> "1,234.50": commas dropped, US grouping, two decimals rounded
// half away from zero on the decimal digits as written (2.675 -> 2.68).
// Throws NumberFormatError for a text that is not a number.
QString formatStringToDecimal(const QString &text);

// The shortest text that reads back as the same double, always with a digit
// after the point (5 -> "5.0"); exponent form from 1e21 up and below 1e-6.
QString formatShortestDouble(double value);

// Width classes of the window's content area, in logical pixels.
class Responsive
{
public:
    static bool isMobile(double width) { return width < 600; }
    static bool isDesktop(double width) { return width >= 1100; }
};
