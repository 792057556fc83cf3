/*
 * Checks that a secret split over several credential entries is read back whole, even when a write
 * or removal fails on the way. A test builds its own in-memory table, hands it to PartedSecret
 * with a small part size, and compares both the returned result and the raw entries left behind.
 * Failures are switched on in the table between calls, so that a first write succeeds and a later
 * one meets the fault.
 */
#include "data/storage/parted_secret.h"
#include "test_main.h"

#include <QHash>
#include <QSet>
#include <QtTest>

namespace {

using Status = SecretStoreResult::Status;

// Credential Manager in memory, with failures on chosen names.
class FakeTable : public CredentialTable
{
public:
    struct Stored
    {
        QByteArray bytes;
        QString comment;
    };
    QHash<QString, Stored> entries;
    QSet<QString> failWrites; // names whose write fails
    bool failRemoves = false;

    Entry read(const QString &name) override
    {
        const auto found = entries.constFind(name);
        if (found == entries.constEnd())
            return {Status::notFound, {}, {}, {}};
        return {Status::ok, found->bytes, found->comment, {}};
    }

    QString write(const QString &name, const QByteArray &bytes, const QString &comment) override
    {
        // "<name>#" fails every part after the first; a plain name only itself.
        for (const QString &failing : std::as_const(failWrites)) {
            if (failing.endsWith(u'#') ? name.startsWith(failing) : name == failing)
                return QStringLiteral("The disk is full.");
        }
        // Reached when no failing name matched, so a refused write leaves the earlier entry under
        // that name as it was. An accepted one replaces it.
        entries.insert(name, {bytes, comment});
        return {};
    }

    QStringList namesStartingWith(const QString &prefix) override
    {
        // The names come in the hash's own order, which is not sorted, so a caller cannot take
        // them for the sequence of the parts.
        QStringList names;
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
            if (it.key().startsWith(prefix))
                names << it.key();
        }
        return names;
    }

    Entry remove(const QString &name) override
    {
        // A missing name is reported before failRemoves is looked at, so notFound wins even while
        // removals fail.
        if (!entries.contains(name))
            return {Status::notFound, {}, {}, {}};
        if (failRemoves)
            return {Status::failed, {}, {}, QStringLiteral("Access is denied.")};
        entries.remove(name);
        return {};
    }
};

// Small enough that short texts need several entries: 29 bytes make four parts of 8, 8, 8 and 5.
constexpr qsizetype partBytes = 8;
const QString name = QStringLiteral("velmora/access_token");

// Cycles through seven characters from fill on: textOf(9) is "xyz{|}~xy". As the cycle is one
// shorter than a part, neighbouring full parts differ, and swapped or repeated parts would show in
// a comparison.
QString textOf(qsizetype length, QChar fill = u'x')
{
    QString text;
    for (qsizetype i = 0; i < length; ++i)
        text += QChar(char16_t(fill.unicode() + i % 7));
    return text;
}

} // namespace

class TestPartedSecret : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWhatWasWritten_data()
    {
        QTest::addColumn<QString>("text");
        // Counted from UTF-8 bytes, not characters: 9 bytes need two entries, and 13 two-byte
        // characters are 26 bytes and need four. An empty text still takes one entry, which tells
        // it from a secret never written.
        QTest::addColumn<int>("entries");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("one byte") << QStringLiteral("a") << 1;
        QTest::newRow("exactly one part") << textOf(partBytes) << 1;
        QTest::newRow("one byte more") << textOf(partBytes + 1) << 2;
        QTest::newRow("three parts and a bit") << textOf(3 * partBytes + 5) << 4;
        // Two-byte characters, split between parts.
        QTest::newRow("umlauts across parts") << textOf(13, u'\u00e4') << 4;
    }

    void readsWhatWasWritten()
    {
        QFETCH(QString, text);
        QFETCH(int, entries);
        FakeTable table;
        PartedSecret secret(&table, name, partBytes);
        QCOMPARE(secret.read().status, Status::notFound);
        QCOMPARE(secret.write(text).status, Status::ok);
        QCOMPARE(table.entries.size(), entries);
        const SecretStoreResult read = secret.read();
        QCOMPARE(read.status, Status::ok);
        QCOMPARE(read.text, text);
    }

    // Whatever fails during a write, a read gives the old value or the new
    // one, whole: never parts of both, never a cut value.
    void aFailedWriteKeepsTheOldValue_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("failing"); // the name whose write fails
        // 26 bytes in four entries, more than the failing write needs, so both a longer and a
        // shorter old value are tried.
        const QString longer = textOf(3 * partBytes + 2, u'o');
        QTest::newRow("second part, over a longer value") << longer << name + u'#';
        QTest::newRow("first part, over a longer value") << longer << name;
        QTest::newRow("second part, over a short value") << QStringLiteral("old") << name + u'#';
        QTest::newRow("first part, over a short value") << QStringLiteral("old") << name;
    }

    void aFailedWriteKeepsTheOldValue()
    {
        QFETCH(QString, old);
        QFETCH(QString, failing);
        FakeTable table;
        PartedSecret secret(&table, name, partBytes);
        QCOMPARE(secret.write(old).status, Status::ok);
        // Taken once the old value is in place, so the last comparison catches new parts left
        // behind as well as old parts lost.
        const qsizetype entriesBefore = table.entries.size();
        table.failWrites.insert(failing);
        // 19 bytes make three parts, so the write needs further entries besides the plain name and
        // meets the failure whichever name was chosen.
        const SecretStoreResult written = secret.write(textOf(2 * partBytes + 3, u'n'));
        QCOMPARE(written.status, Status::failed);
        QCOMPARE(written.error, QStringLiteral("The disk is full."));
        QCOMPARE(secret.read().text, old);
        // What was written of the new value went again.
        QCOMPARE(table.entries.size(), entriesBefore);
    }

    void oldPartsNeverJoinTheNewValue()
    {
        FakeTable table;
        PartedSecret secret(&table, name, partBytes);
        QVERIFY(secret.write(textOf(4 * partBytes)).status == Status::ok);
        // The old parts cannot be removed: they stay, unread.
        table.failRemoves = true;
        QVERIFY(secret.write(QStringLiteral("short")).status == Status::ok);
        QCOMPARE(secret.read().text, QStringLiteral("short"));
        // Two parts, written while entries of the four-part value may still be in the table: the
        // case in which a read could mix old and new.
        const QString medium = textOf(2 * partBytes, u'm');
        QVERIFY(secret.write(medium).status == Status::ok);
        QCOMPARE(secret.read().text, medium);
        // Once removals work again, a write leaves only its own parts.
        table.failRemoves = false;
        QVERIFY(secret.write(QStringLiteral("short")).status == Status::ok);
        // The plain name alone remains, so leftovers of the four-part value are gone too, not just
        // those of the value replaced last.
        QCOMPARE(table.entries.keys(), QStringList {name});
        QCOMPARE(secret.read().text, QStringLiteral("short"));
    }

    void aMissingPartFailsTheRead()
    {
        FakeTable table;
        PartedSecret secret(&table, name, partBytes);
        QVERIFY(secret.write(textOf(3 * partBytes)).status == Status::ok);
        for (auto it = table.entries.begin(); it != table.entries.end(); ++it) {
            if (it.key().endsWith(QLatin1String(".2"))) {
                // Erasing invalidates the iterator, so the loop has to end here.
                table.entries.erase(it);
                break;
            }
        }
        const SecretStoreResult read = secret.read();
        QCOMPARE(read.status, Status::failed);
        QVERIFY2(read.error.contains(QLatin1String("Part 2 of 3")), qPrintable(read.error));
    }

    // A sign-in kept by an earlier VELMORA: parts "#2", "#3" without a count.
    void readsTheEarlierLayoutAndReplacesIt()
    {
        FakeTable table;
        table.entries.insert(name, {"abcdefgh", {}});
        table.entries.insert(name + QStringLiteral("#2"), {"ijklmnop", {}});
        table.entries.insert(name + QStringLiteral("#3"), {"qr", {}});
        PartedSecret secret(&table, name, partBytes);
        QCOMPARE(secret.read().text, QStringLiteral("abcdefghijklmnopqr"));
        QVERIFY(secret.write(QStringLiteral("new")).status == Status::ok);
        QCOMPARE(table.entries.keys(), QStringList {name});
        QCOMPARE(secret.read().text, QStringLiteral("new"));
    }

    void removeTakesEveryPart()
    {
        FakeTable table;
        PartedSecret secret(&table, name, partBytes);
        QVERIFY(secret.write(textOf(3 * partBytes)).status == Status::ok);
        // Shares the "velmora/" beginning but not the secret's full name, so a removal by too
        // short a prefix would take it along.
        table.entries.insert(QStringLiteral("velmora/userData"), {"kept", {}});
        QCOMPARE(secret.remove().status, Status::ok);
        QCOMPARE(table.entries.keys(), QStringList {QStringLiteral("velmora/userData")});
        QCOMPARE(secret.read().status, Status::notFound);
        QCOMPARE(secret.remove().status, Status::notFound);
    }
};

VELMORA_TEST_MAIN(TestPartedSecret)
#include "test_parted_secret.moc"
