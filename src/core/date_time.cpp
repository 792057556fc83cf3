#include "core/date_time.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QTime>
#include <QTimeZone>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

constexpr qint64 microsPerMilli = 1000;
constexpr qint64 secondsPerDay = 86400;
constexpr qint64 unixEpochJulianDay = 2440588;

// Kept answers about the local zone hold while the TZ setting stays as it
// was; a change (as tests make) empties `cache`. Read for every date a grid
// paints, so the setting is compared in place, without copying it.
template <typename Cache> void forgetOnZoneChange(Cache &cache)
{
    thread_local bool known = false;
    thread_local std::optional<std::string> zoneSetting; // none: TZ unset, not empty
    const char *now = std::getenv("TZ");
    const bool same = known && (now ? zoneSetting && *zoneSetting == now : !zoneSetting);
    if (!same) {
        known = true;
        zoneSetting = now ? std::optional<std::string>(now) : std::nullopt;
        cache.clear();
    }
}

// The local zone's offset from UTC for a wall-clock hour. Asking the system
// zone is slow, and pages hold thousands of local times in a few hours, so
// answers are kept per hour; within one hour the offset does not change.
std::optional<qint64> localOffsetAt(const QDate &date, int hour)
{
    thread_local QHash<qint64, std::optional<qint64>> offsets;
    forgetOnZoneChange(offsets);
    const qint64 key = date.toJulianDay() * 24 + hour;
    const auto found = offsets.constFind(key);
    if (found != offsets.cend())
        return *found;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime local(date, QTime(hour, 0), zone);
    std::optional<qint64> offset;
    if (local.isValid()) {
        offset = local.offsetFromUtc();
    } else if (date.isValid()) {
        // An hour skipped by a daylight-saving change: read it with the offset
        // in force before the change, so 02:30 becomes the 03:30 the clock
        // shows after it. Fifteen hours before the wall time as if UTC lies
        // before the change for any offset, and no zone changes twice a day.
        const qint64 wallHour
            = QDateTime(date, QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
        const QDateTime before
            = QDateTime::fromSecsSinceEpoch(wallHour - 15 * 3600, QTimeZone::utc());
        if (zone.isValid())
            offset = zone.offsetFromUtc(before);
    }
    if (offsets.size() > 100000)
        offsets.clear();
    offsets.insert(key, offset);
    return offset;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The local zone's offset from UTC at an instant, in seconds. Asking the
// system zone reads its files every time, and grids show their dates on every
// paint, so answers are kept per quarter hour of UTC: zones change their
// offset on a quarter hour.
int localOffsetAtInstant(qint64 millis)
{
    thread_local QHash<qint64, int> offsets;
    forgetOnZoneChange(offsets);
    constexpr qint64 quarterHour = 15 * 60 * 1000;
    const qint64 quarter = floorDiv(millis, quarterHour);
    const auto found = offsets.constFind(quarter);
    if (found != offsets.cend())
        return *found;
    const int offset
        = QDateTime::fromMSecsSinceEpoch(quarter * quarterHour, QTimeZone::systemTimeZone())
              .offsetFromUtc();
    if (offsets.size() > 100000)
        offsets.clear();
    offsets.insert(quarter, offset);
    return offset;
}

class IsoScanner
{
public:
    explicit IsoScanner(QStringView text)
        : text_(text)
    { }

    bool atEnd() const { return pos_ >= text_.size(); }
    QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }
    // Exactly `count` decimal digits.
    std::optional<int> digits(int count)
    {
        if (pos_ + count > text_.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = text_[pos_ + i];
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        pos_ += count;
        return value;
    }
    // A fraction of a second, as microseconds; digits past the sixth are dropped.
    std::optional<int> fractionMicros()
    {
        int micros = 0;
        int count = 0;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            if (count < 6)
                micros = micros * 10 + (peek().unicode() - u'0');
            ++count;
            ++pos_;
        }
        if (count == 0)
            return std::nullopt;
        for (int i = count; i < 6; ++i)
            micros *= 10;
        return micros;
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

std::optional<int> parseYear(IsoScanner &scan)
{
    if (scan.peek() == u'+' || scan.peek() == u'-') {
        const bool negative = scan.accept(u'-') || !scan.accept(u'+');
        const auto year = scan.digits(6);
        if (!year)
            return std::nullopt;
        return negative ? -*year : *year;
    }
    return scan.digits(4);
}

} // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(qint64 micros, bool isUtc)
{
    return DateTime(micros, isUtc);
}

std::optional<DateTime> DateTime::fromFields(const Fields &f, bool isUtc)
{
    const QDate date(f.year, f.month, f.day);
    const QTime time(f.hour, f.minute, f.second, f.microsecond / 1000);
    if (!date.isValid() || !time.isValid() || f.microsecond < 0 || f.microsecond > 999999)
        return std::nullopt;
    const qint64 wallSeconds = (date.toJulianDay() - unixEpochJulianDay) * secondsPerDay
        + f.hour * 3600 + f.minute * 60 + f.second;
    // Microseconds since 1970 must fit in 64 bits: about 292,000 years either way.
    constexpr qint64 limitSeconds = std::numeric_limits<qint64>::max() / 1000000 - 2 * 86400;
    if (wallSeconds > limitSeconds || wallSeconds < -limitSeconds)
        return std::nullopt;
    qint64 offsetSeconds = 0;
    if (!isUtc) {
        const auto offset = localOffsetAt(date, f.hour);
        if (!offset)
            return std::nullopt;
        offsetSeconds = *offset;
    }
    return DateTime((wallSeconds - offsetSeconds) * 1000000 + f.microsecond, isUtc);
}

std::optional<DateTime> DateTime::parseIso8601(QStringView text)
{
    IsoScanner scan(text);
    Fields f {};
    const auto year = parseYear(scan);
    if (!year || !scan.accept(u'-'))
        return std::nullopt;
    const auto month = scan.digits(2);
    if (!month || !scan.accept(u'-'))
        return std::nullopt;
    const auto day = scan.digits(2);
    if (!day)
        return std::nullopt;
    f.year = *year;
    f.month = *month;
    f.day = *day;

    int offsetMinutes = 0;
    bool hasZone = false;
    if (!scan.atEnd()) {
        if (!(scan.accept(u'T') || scan.accept(u't') || scan.accept(u' ')))
            return std::nullopt;
        const auto hour = scan.digits(2);
        if (!hour || !scan.accept(u':'))
            return std::nullopt;
        const auto minute = scan.digits(2);
        if (!minute)
            return std::nullopt;
        f.hour = *hour;
        f.minute = *minute;
        if (scan.accept(u':')) {
            const auto second = scan.digits(2);
            if (!second)
                return std::nullopt;
            f.second = *second;
            if (scan.accept(u'.') || scan.accept(u',')) {
                const auto micros = scan.fractionMicros();
                if (!micros)
                    return std::nullopt;
                f.microsecond = *micros;
            }
        }
        if (scan.accept(u'Z') || scan.accept(u'z')) {
            hasZone = true;
        } else if (scan.peek() == u'+' || scan.peek() == u'-') {
            const int sign = scan.accept(u'-') ? -1 : (scan.accept(u'+'), 1);
            const auto offsetHours = scan.digits(2);
            if (!offsetHours)
                return std::nullopt;
            scan.accept(u':');
            const auto offsetMins = scan.atEnd() ? std::optional<int>(0) : scan.digits(2);
            if (!offsetMins || *offsetHours > 23 || *offsetMins > 59)
                return std::nullopt;
            offsetMinutes = sign * (*offsetHours * 60 + *offsetMins);
            hasZone = true;
        }
        if (!scan.atEnd())
            return std::nullopt;
    }

    auto value = fromFields(f, hasZone);
    if (!value)
        return std::nullopt;
    value->micros_ -= qint64(offsetMinutes) * 60 * 1000 * microsPerMilli;
    return value;
}

DateTime::Fields DateTime::fields() const
{
    const qint64 millis = floorDiv(micros_, microsPerMilli);
    const int extraMicros = int(micros_ - millis * microsPerMilli);
    // A local time's fields are its wall clock: the instant moved by the offset, read as UTC.
    const qint64 wallMillis = utc_ ? millis : millis + qint64(localOffsetAtInstant(millis)) * 1000;
    const QDateTime dateTime = QDateTime::fromMSecsSinceEpoch(wallMillis, Qt::UTC);
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return Fields {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
        time.msec() * 1000 + extraMicros};
}

QString DateTime::toIso8601() const
{
    const Fields f = fields();
    QString text;
    if (f.year >= 0 && f.year <= 9999)
        text = QString::asprintf("%04d", f.year);
    else
        text = QString::asprintf("%c%06d", f.year < 0 ? '-' : '+', qAbs(f.year));
    text += QString::asprintf("-%02d-%02dT%02d:%02d:%02d.%03d", f.month, f.day, f.hour, f.minute,
        f.second, f.microsecond / 1000);
    if (f.microsecond % 1000 != 0)
        text += QString::asprintf("%03d", f.microsecond % 1000);
    if (utc_)
        text += u'Z';
    return text;
}

size_t qHash(const DateTime &value, size_t seed) noexcept
{
    return qHashMulti(seed, value.microsecondsSinceEpoch(), value.isUtc());
}
