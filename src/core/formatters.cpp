#include "core/formatters.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A decimal number as digits and a power of ten: value = digits * 10^exponent.
struct Decimal
{
    bool negative = false;
    std::string digits; // no leading zeros except a lone "0"
    std::int64_t exponent = 0; // 64 bits on every platform: long is 32 on Windows
};

[[noreturn]] void notANumber(const QString &text)
{
    throw NumberFormatError("Not a number: \"" + text.left(64).toStdString() + "\"");
}

Decimal parseDecimal(const QString &original, const QString &text)
{
    const std::string s = text.trimmed().toStdString();
    Decimal d;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        d.negative = s[i++] == '-';
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            d.digits += c;
            if (seenPoint)
                --d.exponent;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        notANumber(original);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        std::int64_t exponent = 0;
        const auto [end, error]
            = std::from_chars(s.data() + i + (s[i] == '+'), s.data() + s.size(), exponent);
        if (error != std::errc() || end == s.data() + i)
            notANumber(original);
        i = size_t(end - s.data());
        if (__builtin_add_overflow(d.exponent, exponent, &d.exponent))
            notANumber(original);
    }
    if (i != s.size())
        notANumber(original);
    // Beyond what a double holds the caller cannot have meant an amount.
    if (!std::isfinite(std::strtod(s.c_str(), nullptr)))
        notANumber(original);
    const size_t firstNonZero = d.digits.find_first_not_of('0');
    d.digits = firstNonZero == std::string::npos ? "0" : d.digits.substr(firstNonZero);
    if (d.digits == "0")
        d.exponent = 0; // zero has no magnitude: "0E1100000000" must not grow a billion zeros
    return d;
}

// Adds one to a string of decimal digits.
void increment(std::string &digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString dateFormatter(const DateTime &value)
{
    const DateTime::Fields f = value.fields();
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    return QString::asprintf("%02d/%02d/%04d %02d:%02d %s", f.month, f.day, f.year, hour12,
        f.minute, f.hour < 12 ? "AM" : "PM");
}

QString formatStringToDecimal(const QString &text)
{
    QString withoutCommas = text;
    withoutCommas.remove(u',');
    const Decimal d = parseDecimal(text, withoutCommas);

    // Cents as a whole number: shift the digits to two decimals, rounding
    // half away from zero on the first dropped digit.
    std::string cents;
    const std::int64_t shift = d.exponent + 2;
    if (shift >= 0) {
        cents = d.digits + std::string(size_t(shift), '0');
    } else {
        const std::int64_t keep = std::int64_t(d.digits.size()) + shift;
        cents = keep > 0 ? d.digits.substr(0, size_t(keep)) : "0";
        const char firstDropped = keep >= 0 ? d.digits[size_t(keep)] : '0';
        if (firstDropped >= '5')
            increment(cents);
    }
    const size_t firstNonZero = cents.find_first_not_of('0');
    cents = firstNonZero == std::string::npos ? "0" : cents.substr(firstNonZero);
    if (cents.size() < 3)
        cents.insert(0, 3 - cents.size(), '0');

    const std::string whole = cents.substr(0, cents.size() - 2);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ',';
        grouped += whole[i];
    }
    const bool isZero = cents.find_first_not_of('0') == std::string::npos;
    return QString::fromStdString(
        (d.negative && !isZero ? "-" : "") + grouped + '.' + cents.substr(cents.size() - 2));
}

QString formatShortestDouble(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return std::signbit(value) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    const double magnitude = std::fabs(value);
    char buffer[64];
    if (magnitude < 1e15 && magnitude >= 1e-6) {
        // Shortest round-trip digits in fixed form; whole numbers keep a ".0".
        const auto result
            = std::to_chars(buffer, buffer + sizeof buffer - 2, value, std::chars_format::fixed);
        char *end = result.ptr;
        if (std::find(buffer, end, '.') == end) {
            *end++ = '.';
            *end++ = '0';
        }
        return QString::fromLatin1(buffer, end - buffer);
    }
    if (magnitude >= 1e15 && magnitude < 1e21) {
        // Fixed form of the shortest digits: fixed-form to_chars would print the
        // exact binary value here (611889999999999934464 for 6.1189e20).
        const auto result = std::to_chars(
            buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
        const std::string scientific(buffer, result.ptr);
        const size_t e = scientific.find('e');
        std::string digits = scientific.substr(0, e);
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        const size_t wholeDigits = size_t(std::stoi(scientific.substr(e + 1))) + 1;
        if (digits.size() < wholeDigits)
            digits.append(wholeDigits - digits.size(), '0');
        const std::string fraction = digits.substr(wholeDigits);
        return QString::fromStdString((value < 0 ? "-" : "") + digits.substr(0, wholeDigits) + '.'
            + (fraction.empty() ? "0" : fraction));
    }

    // Shortest round-trip digits in exponent form, with the exponent's sign.
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const size_t e = scientific.find('e');
    const std::string mantissa = scientific.substr(0, e);
    const int exponent = std::stoi(scientific.substr(e + 1));
    return QString::fromStdString((value < 0 ? "-" : "") + mantissa + 'e'
        + (exponent >= 0 ? "+" : "-") + std::to_string(std::abs(exponent)));
}
