/*
 * Checks how DateTime reads, writes and compares ISO 8601 texts, and how dateFormatter shows local
 * values. Qt Test fills a table from a slot ending in _data, then runs the slot of the same name
 * once per row. Texts without an offset depend on the process's zone, so initTestCase sets one
 * first, and tests whose results hang on a zone name it through IN_ZONE before they parse or
 * format.
 */
#include "core/date_time.h"
#include "core/formatters.h"
#include "test_main.h"

#include <QTimeZone>
#include <QtTest>

// The rest of the test function runs with `zone` as the local zone. Windows
// keeps the zone in its own settings, not in TZ: there the test runs only
// when the system's zone keeps the same clock as `zone` through the years the
// cases use (the Windows run sets TZ=Europe/Berlin, which Wine names by
// another city of the same rules).
#ifdef Q_OS_WIN
static bool keepsTheClockOf(const QTimeZone &system, const QTimeZone &zone)
{
    const qint64 from
        = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // 2024 is a leap year: 366 * 24 = 8784 hourly samples cover it. Comparing offsets at the same
    // UTC instant leaves the zones' names out of it.
    for (qint64 hour = 0; hour < 366 * 24; ++hour) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(from + hour * 3600, QTimeZone::utc());
        if (system.offsetFromUtc(at) != zone.offsetFromUtc(at))
            return false;
    }
    return true;
}
// QSKIP returns from the function it stands in, so this belongs directly in a test slot, ahead of
// the lines that need the zone.
#define IN_ZONE(zone)                                                                              \
    if (!keepsTheClockOf(QTimeZone::systemTimeZone(), QTimeZone(zone)))                            \
    QSKIP(qPrintable("the system's zone is " + QTimeZone::systemTimeZoneId() + ", not " + zone))
#else
// Declares two named locals, so it fits once per scope. The guard also runs when a failed QCOMPARE
// returns early; without it the next slots would inherit this zone instead of the one from
// initTestCase.
#define IN_ZONE(zone)                                                                              \
    const QByteArray zoneBefore = qgetenv("TZ");                                                   \
    qputenv("TZ", zone);                                                                           \
    auto restoreZone = qScopeGuard([zoneBefore] { qputenv("TZ", zoneBefore); })
#endif

class TestDateTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("TZ", "Asia/Manila"); }

    void readsAndWritesIso8601_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("utc");
        // Whole milliseconds are written with three digits, anything finer with six, so .123 and
        // .123456 both come back unchanged.
        QTest::newRow("utc millis") << "2024-03-07T14:05:09.123Z"
                                    << "2024-03-07T14:05:09.123Z" << true;
        QTest::newRow("utc micros") << "2024-03-07T14:05:09.123456Z"
                                    << "2024-03-07T14:05:09.123456Z" << true;
        QTest::newRow("local") << "2024-03-07T14:05:09"
                               << "2024-03-07T14:05:09.000" << false;
        QTest::newRow("local micros") << "2024-03-07T14:05:09.000001"
                                      << "2024-03-07T14:05:09.000001" << false;
        QTest::newRow("date only") << "2024-03-07"
                                   << "2024-03-07T00:00:00.000" << false;
        QTest::newRow("space separator") << "2024-03-07 14:05"
                                         << "2024-03-07T14:05:00.000" << false;
        // The offset is applied and then forgotten: 14:05 at +02:00 is 12:05 UTC.
        QTest::newRow("offset becomes utc") << "2024-03-07T14:05:00+02:00"
                                            << "2024-03-07T12:05:00.000Z" << true;
        QTest::newRow("compact offset") << "2024-03-07T01:00:00-0130"
                                        << "2024-03-07T02:30:00.000Z" << true;
        // The seventh digit is dropped; rounding would give .123457.
        QTest::newRow("long fraction truncated") << "2024-03-07T14:05:09.1234567Z"
                                                 << "2024-03-07T14:05:09.123456Z" << true;
    }

    void readsAndWritesIso8601()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(bool, utc);
        const auto value = DateTime::parseIso8601(text);
        QVERIFY(value);
        QCOMPARE(value->isUtc(), utc);
        QCOMPARE(value->toIso8601(), written);
        // Equality includes the zone kind, so this also fails if writing loses the Z.
        QCOMPARE(DateTime::parseIso8601(value->toIso8601()), value);
    }

    void rejectsWhatIsNotADateTime_data()
    {
        QTest::addColumn<QString>("text");
        // Near misses: single digits (2024-3-7, +2), a 30 February even in a leap year, an hour
        // without minutes (T14), a zone without a time (07Z).
        for (const char *bad : {"", "2024", "2024-3-7", "2024-02-30", "2024-03-07T25:00",
                 "2024-03-07T14", "2024-03-07T14:05:09.", "2024-03-07Z", "2024-03-07T14:05:09+2",
                 "07/03/2024", "2024-03-07T14:05:09 x",
                 "-832020-03-07"}) // found by fuzzing: beyond 64-bit microseconds
            QTest::newRow(bad) << QString::fromLatin1(bad);
    }

    void rejectsWhatIsNotADateTime()
    {
        QFETCH(QString, text);
        QVERIFY(!DateTime::parseIso8601(text));
    }

    void equalityNeedsSameInstantAndZoneKind()
    {
        IN_ZONE("Asia/Manila");
        const auto utc = DateTime::parseIso8601(u"2024-03-07T06:00:00Z");
        const auto sameInstantLocal = DateTime::parseIso8601(u"2024-03-07T14:00:00"); // UTC+8
        QCOMPARE(utc->microsecondsSinceEpoch(), sameInstantLocal->microsecondsSinceEpoch());
        // Both are 06:00 UTC, yet they differ because one is UTC and the other local.
        QVERIFY(*utc != *sameInstantLocal);
        QCOMPARE(*utc, *DateTime::parseIso8601(u"2024-03-07T08:00:00+02:00"));
    }

    void anHourSkippedByDaylightSavingReadsAsTheHourAfter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("utc");
        // Berlin's clocks jump from 02:00 to 03:00 that night. 02:30 is read with the offset
        // before the jump, +01:00, giving 01:30 UTC, which clocks there show as 03:30.
        QTest::newRow("in the gap") << "2024-03-31T02:30:00"
                                    << "2024-03-31T01:30:00.000Z";
        QTest::newRow("gap start") << "2024-03-31T02:00:00"
                                   << "2024-03-31T01:00:00.000Z";
        QTest::newRow("before the gap") << "2024-03-31T01:59:00"
                                        << "2024-03-31T00:59:00.000Z";
        // 03:00 at +02:00 is the same instant as the skipped 02:00 at +01:00.
        QTest::newRow("after the gap") << "2024-03-31T03:00:00"
                                       << "2024-03-31T01:00:00.000Z";
    }

    // A local time shows the wall clock of its zone at that instant, also
    // across offset changes on the hour and on the half hour.
    void localTimesShowTheirZonesWallClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<QString>("wallClock");
        QTest::newRow("Manila") << QByteArray("Asia/Manila") << "2024-03-07T06:05:00Z"
                                << "03/07/2024 02:05 PM";
        QTest::newRow("Berlin, summer time")
            << QByteArray("Europe/Berlin") << "2024-10-27T00:30:00Z"
            << "10/27/2024 02:30 AM";
        // One hour after the row above the offset has dropped to +01:00, so two instants share one
        // text.
        QTest::newRow("Berlin, the hour repeated")
            << QByteArray("Europe/Berlin") << "2024-10-27T01:30:00Z"
            << "10/27/2024 02:30 AM";
        QTest::newRow("Lord Howe, before the half-hour change")
            << QByteArray("Australia/Lord_Howe") << "2024-04-06T14:59:00Z"
            << "04/07/2024 01:59 AM";
        // The offset falls from +11:00 to +10:30 at 15:00 UTC: 15:15 + 10:30 is 01:45, earlier
        // than the 01:59 shown 16 minutes before.
        QTest::newRow("Lord Howe, after it")
            << QByteArray("Australia/Lord_Howe") << "2024-04-06T15:15:00Z"
            << "04/07/2024 01:45 AM";
    }

    void localTimesShowTheirZonesWallClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, instant);
        QFETCH(QString, wallClock);
        IN_ZONE(zone);
        const auto utc = DateTime::parseIso8601(instant);
        QVERIFY(utc);
        const DateTime local
            = DateTime::fromMicrosecondsSinceEpoch(utc->microsecondsSinceEpoch(), false);
        QCOMPARE(dateFormatter(local), wallClock);
        QCOMPARE(dateFormatter(local), dateFormatter(local)); // kept answers agree
    }

    void anHourSkippedByDaylightSavingReadsAsTheHourAfter()
    {
        // Has to precede the parse, which uses the local zone to turn the text into an instant.
        IN_ZONE("Europe/Berlin");
        QFETCH(QString, text);
        QFETCH(QString, utc);
        const auto value = DateTime::parseIso8601(text);
        QVERIFY2(value, "a page with this date would be unreadable");
        const auto expected = DateTime::parseIso8601(utc);
        // Compares instants because value is local and expected is UTC: == would call them
        // different.
        QCOMPARE(value->microsecondsSinceEpoch(), expected->microsecondsSinceEpoch());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDateTime)
#include "test_date_time.moc"
