#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// A point in time with microsecond precision that remembers whether it is
// held in UTC or in local time. Two values are equal when they name the same
// instant and are held in the same kind of zone.
class DateTime
{
public:
    struct Fields
    {
        int year, month, day, hour, minute, second, microsecond;
    };

    DateTime() = default;
    static DateTime fromMicrosecondsSinceEpoch(qint64 micros, bool isUtc);
    // Fields read as UTC or as local time; nullopt when they name no valid time.
    static std::optional<DateTime> fromFields(const Fields &fields, bool isUtc);

    // ISO-8601 date or date-time ("2024-03-07", "2024-03-07T14:05:00.123456+02:00").
    // Without a zone designator the value is local time; with one it is UTC.
    static std::optional<DateTime> parseIso8601(QStringView text);

    // "YYYY-MM-DDTHH:MM:SS.mmm", three more digits when the microseconds are
    // not zero, and a trailing "Z" for a UTC value.
    QString toIso8601() const;

    qint64 microsecondsSinceEpoch() const { return micros_; }
    bool isUtc() const { return utc_; }
    // The calendar fields in the zone the value is held in.
    Fields fields() const;

    bool operator==(const DateTime &) const = default;

private:
    DateTime(qint64 micros, bool isUtc)
        : micros_(micros)
        , utc_(isUtc)
    { }

    qint64 micros_ = 0;
    bool utc_ = true;
};

size_t qHash(const DateTime &value, size_t seed = 0) noexcept;
