#include "app/single_instance.h"
#include "test_main.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// One VELMORA per user: a later start reaches the first and ends.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLaterStartBringsTheFirstForward()
    {
        QTemporaryDir folder;
        SingleInstance first(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(first.claim(QStringLiteral("https://erp.example.com")));
        QSignalSpy forward(&first, &SingleInstance::comeForwardRequested);

        SingleInstance later(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(!later.claim(QStringLiteral("https://other.example.com")));
        QCOMPARE(later.askRunningToComeForward(), QStringLiteral("https://erp.example.com"));
        QTRY_COMPARE(forward.size(), 1);

        // Another install (another name) runs beside it.
        SingleInstance elsewhere(folder.path(), QStringLiteral("velmora-other"));
        QVERIFY(elsewhere.claim(QString()));
    }

    void theNextStartIsFirstOnceTheFirstHasEnded()
    {
        QTemporaryDir folder;
        {
            SingleInstance first(folder.path(), QStringLiteral("velmora-test"));
            QVERIFY(first.claim(QString()));
        }
        SingleInstance next(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(next.claim(QStringLiteral("https://erp.example.com")));
        SingleInstance later(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(!later.claim(QString()));
        QCOMPARE(later.askRunningToComeForward(), QStringLiteral("https://erp.example.com"));
    }

    // A start that crashed left its lock and socket: the next one is first.
    void aCrashedStartDoesNotBlockTheNext()
    {
        QTemporaryDir folder;
        // A lock file as this machine's Qt writes it, left by a process that
        // is gone.
        const QString lockPath = QDir(folder.path()).filePath(QStringLiteral("velmora-test.lock"));
        QByteArray content;
        {
            QLockFile real(lockPath);
            QVERIFY(real.tryLock(0));
            QFile written(lockPath);
            QVERIFY(written.open(QIODevice::ReadOnly));
            content = written.readAll();
        }
        content.replace(0, content.indexOf('\n'), "999999");
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(content);
        lock.close();
        QFile socket(QDir(folder.path()).filePath(QStringLiteral("velmora-test.socket")));
        QVERIFY(socket.open(QIODevice::WriteOnly));
        socket.close();

        SingleInstance next(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(next.claim(QStringLiteral("https://erp.example.com")));
        SingleInstance later(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(!later.claim(QString()));
        QCOMPARE(later.askRunningToComeForward(), QStringLiteral("https://erp.example.com"));
    }

    // The first holds the lock but does not answer (hung): the later start
    // says so instead of waiting for ever or opening a second window.
    void aSilentFirstIsReportedNotWaitedFor()
    {
        QTemporaryDir folder;
        QLockFile held(QDir(folder.path()).filePath(QStringLiteral("velmora-test.lock")));
        QVERIFY(held.tryLock(0));
        SingleInstance later(folder.path(), QStringLiteral("velmora-test"));
        QVERIFY(!later.claim(QString()));
        QCOMPARE(later.askRunningToComeForward(300), std::nullopt);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
