#include "app_fixture.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "json_fixture.h"
#include "modal_dialogs.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

namespace {

const QByteArray password = "Pw-7f3c!unique-password";
const QByteArray token = "tok-9d41c2aa-unique-token";

QByteArray signInAnswer()
{
    const OrderedJson user {{"id", 7}, {"username", "ana"}, {"isActive", true},
        {"date_updated", "2024-03-07T14:05:09.123Z"}, {"branch", "MAIN"},
        {"token", token.toStdString()}};
    return jsonText(OrderedJson {{"data", user}, {"token", token.toStdString()}});
}

QByteArray goodsIssuePage()
{
    return R"({"data": [{"id": 1, "reference": "GI-1", "transdate": "2024-03-07T14:05:00",
        "remarks": "", "issue_row": [{"item_code": "FLOUR", "quantity": 10, "whsecode": "W1",
        "uom": "KG"}]}], "pagination": {"total": 1, "pages": 1, "current_page": 1}})";
}

// Sends this process's stdout and stderr to a file until destroyed.
class CapturedOutput
{
public:
    explicit CapturedOutput(const QString &path)
    {
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = dup(STDOUT_FILENO);
        savedErr_ = dup(STDERR_FILENO);
        FILE *file = std::fopen(qPrintable(path), "w");
        dup2(fileno(file), STDOUT_FILENO);
        dup2(fileno(file), STDERR_FILENO);
        std::fclose(file);
    }
    ~CapturedOutput()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(savedOut_, STDOUT_FILENO);
        dup2(savedErr_, STDERR_FILENO);
        close(savedOut_);
        close(savedErr_);
    }

private:
    int savedOut_;
    int savedErr_;
};

} // namespace

// A whole session -- sign in, load, record a SAP number, sign out -- with the
// program's output captured and its folders of its own, then every byte of
// both searched for the password and the token.
class TestSecrets : public QObject, private AppFixture
{
    Q_OBJECT

public:
    explicit TestSecrets(const QString &home)
        : home_(home)
    { }

private:
    QString home_;

    // Signs in, loads, records a SAP number and signs out again.
    void runSession(QString &service)
    {
        setUpBackend();
        service = f->storeService;
        QList<QByteArray> updates;
        f->server->setHandler([&](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/auth/login"))
                return CannedReply::json(signInAnswer());
            if (request.path.endsWith(QLatin1String("/update/sap_num/"))) {
                updates << request.body;
                return CannedReply::json(R"({"message": "1 goods issue updated"})");
            }
            return CannedReply::json(goodsIssuePage());
        });
        QVERIFY(launchApp());
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("usernameBox")), QStringLiteral("ana"));
        QTest::keyClicks(
            find<QLineEdit>(QStringLiteral("passwordBox")), QString::fromUtf8(password));
        QTest::keyClick(find<QLineEdit>(QStringLiteral("passwordBox")), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app->window().findChild<ForSapTab *>(), 10000);
        auto *tab = app->window().findChild<ForSapTab *>();
        QTRY_COMPARE(tab->fetchBloc().state().status, FetchingStatus::success);
        QAbstractItemModel *grid = find<QTableView>(QStringLiteral("goodsIssueGrid"))->model();
        grid->setData(grid->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("updateSapButton")), Qt::LeftButton);
        QDialog *dialog = waitForModal(QStringLiteral("sapNumberDialog"));
        QVERIFY(dialog);
        QTest::keyClicks(
            dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), QStringLiteral("4711"));
        QTest::keyClick(
            dialog->findChild<QLineEdit *>(QStringLiteral("sapNumberBox")), Qt::Key_Return);
        QTRY_COMPARE(updates.size(), 1);
        QTRY_VERIFY(!app->overlay().isShown());
        QVERIFY(f->server->requests().last().header("authorization") == "Bearer " + token);

        QTest::mouseClick(find<QToolButton>(QStringLiteral("signOutItem")), Qt::LeftButton);
        QTRY_VERIFY(!auth->isLoggedIn());
        tearDownApp();
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void wholeSessionLeavesNoSecretBehind()
    {
        // Everything the program would log, shown.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
        const QString outputPath = home_ + QStringLiteral("/../captured-output.txt");
        QString service;
        {
            CapturedOutput captured(outputPath);
            runSession(service);
        }
        if (QTest::currentTestFailed()) {
            QFile output(outputPath);
            output.open(QIODevice::ReadOnly);
            std::fputs(output.readAll().constData(), stderr);
            return;
        }

        // The credential store holds neither key, also when opened afresh.
        LocalStorageRepo reopened(service);
        awaitTask(reopened.init());
        QVERIFY(!reopened.read(LocalStorageRepo::accessTokenKey));
        QVERIFY(!reopened.read(LocalStorageRepo::userDataKey));

        QStringList scanned {outputPath};
        QDirIterator files(home_, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext())
            scanned << files.next();
        for (const QString &path : scanned) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            const QByteArray bytes = file.readAll();
            QVERIFY2(
                !bytes.contains(password), qPrintable(path + QStringLiteral(" has the password")));
            QVERIFY2(!bytes.contains(token), qPrintable(path + QStringLiteral(" has the token")));
        }
    }
};

// The program's folders (configuration, data, cache, state) point into a
// fresh directory before anything can use them.
int main(int argc, char *argv[])
{
    QTemporaryDir sandbox;
    const QString home = sandbox.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    for (const char *variable :
        {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, QFile::encodeName(home + u'/' + QLatin1String(variable)));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("velmora"));
    QCoreApplication::setApplicationName(QStringLiteral("velmora"));
    TestSecrets test(home);
    return QTest::qExec(&test, argc, argv);
}

#include "test_secrets.moc"
