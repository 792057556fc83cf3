#include "app/app_config.h"
#include "test_certificate.h"
#include "test_main.h"

#include <QTemporaryDir>
#include <QtTest>

class TestAppConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    AppConfigResult load(const QStringList &args, const QStringList &env = {},
        const QString &configUrl = {}, const QList<std::pair<QString, QString>> &more = {},
        const MachinePolicy &policy = {})
    {
        QProcessEnvironment environment;
        for (const QString &pair : env)
            environment.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QSettings settings(dir.filePath(QStringLiteral("velmora.conf")), QSettings::IniFormat);
        settings.clear();
        if (!configUrl.isEmpty())
            settings.setValue(QStringLiteral("server/url"), configUrl);
        for (const auto &[key, value] : more)
            settings.setValue(key, value);
        return loadAppConfig(
            QStringList {QStringLiteral("velmora")} + args, environment, settings, policy);
    }

private Q_SLOTS:
    void serverUrlPrecedence()
    {
        const QString cli = QStringLiteral("https://cli.example.com");
        const QString env = QStringLiteral("VELMORA_SERVER_URL=https://env.example.com:8443");
        const QString file = QStringLiteral("https://file.example.com");
        QCOMPARE(load({"--server", cli}, {env}, file).config->http.baseUrl, QUrl(cli));
        QCOMPARE(load({}, {env}, file).config->http.baseUrl, QUrl("https://env.example.com:8443"));
        QCOMPARE(load({}, {}, file).config->http.baseUrl, QUrl(file));
        QCOMPARE(load({}).config->http.baseUrl, QUrl("http://127.0.0.1:8765"));
        QCOMPARE(load({}).config->http.transferTimeout, std::chrono::milliseconds(60000));
    }

    // The machine policy an administrator sets wins over the user's own
    // settings, not over what this start is given; About and a refusal name
    // where the URL in use was set.
    void serverUrlFromThePolicy_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("policyUrl");
        QTest::addColumn<QString>("userUrl");
        QTest::addColumn<QString>("expected"); // URL, or "refused"
        QTest::addColumn<QString>("origin");
        const QString policy = QStringLiteral("https://policy.example.com");
        const QString user = QStringLiteral("https://user.example.com");
        QTest::newRow("policy over the user")
            << QStringList {} << QStringList {} << policy << user << policy << "machine policy";
        QTest::newRow("policy alone")
            << QStringList {} << QStringList {} << policy << "" << policy << "machine policy";
        QTest::newRow("command line over the policy")
            << QStringList {"--server", "https://cli.example.com"} << QStringList {} << policy
            << user << "https://cli.example.com"
            << "command line";
        QTest::newRow("environment over the policy")
            << QStringList {} << QStringList {"VELMORA_SERVER_URL=https://env.example.com"}
            << policy << user << "https://env.example.com"
            << "environment";
        QTest::newRow("user without policy")
            << QStringList {} << QStringList {} << "" << user << user << "user's settings";
        QTest::newRow("blank policy is none")
            << QStringList {} << QStringList {} << " " << user << user << "user's settings";
        QTest::newRow("default") << QStringList {} << QStringList {} << ""
                                 << ""
                                 << "http://127.0.0.1:8765"
                                 << "built-in default";
        QTest::newRow("bad policy named")
            << QStringList {} << QStringList {} << "http://erp.example.com" << user << "refused"
            << "machine policy (/etc/velmora/policy.conf, ServerUrl)";
        QTest::newRow("bad user setting named") << QStringList {} << QStringList {} << ""
                                                << "ftp://x"
                                                << "refused"
                                                << "user's settings";
    }

    void serverUrlFromThePolicy()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, env);
        QFETCH(QString, policyUrl);
        QFETCH(QString, userUrl);
        QFETCH(QString, expected);
        QFETCH(QString, origin);
        QSettings machine(dir.filePath(QStringLiteral("policy.conf")), QSettings::IniFormat);
        machine.clear();
        if (!policyUrl.isEmpty())
            machine.setValue(QStringLiteral("ServerUrl"), policyUrl);
        const MachinePolicy policy
            = MachinePolicy::readFrom(machine, QStringLiteral("/etc/velmora/policy.conf"));
        QCOMPARE(bool(policy.serverUrl), !policyUrl.trimmed().isEmpty());
        const AppConfigResult result = load(args, env, userUrl, {}, policy);
        if (expected == QLatin1String("refused")) {
            QVERIFY(!result.config);
            QVERIFY2(result.error.startsWith(QLatin1String("Invalid server URL")),
                qPrintable(result.error));
            QVERIFY2(result.error.contains(origin), qPrintable(result.error));
            return;
        }
        QVERIFY2(result.config, qPrintable(result.error));
        QCOMPARE(result.config->http.baseUrl, QUrl(expected));
        QVERIFY2(result.config->http.baseUrlOrigin.contains(origin),
            qPrintable(result.config->http.baseUrlOrigin));
    }

    void serverUrlChecks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https host") << "https://erp.example.com" << true;
        QTest::newRow("https trailing slash") << "https://erp.example.com/" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8765" << true;
        QTest::newRow("http localhost") << "http://localhost:9000" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:9000" << true;
        QTest::newRow("http remote") << "http://erp.example.com" << false;
        QTest::newRow("http private address") << "http://192.168.1.10" << false;
        QTest::newRow("path") << "https://erp.example.com/api" << false;
        QTest::newRow("query") << "https://erp.example.com?x=1" << false;
        QTest::newRow("user info") << "https://me:pw@erp.example.com" << false;
        QTest::newRow("ftp") << "ftp://erp.example.com" << false;
        QTest::newRow("no scheme") << "erp.example.com" << false;
        QTest::newRow("empty") << "" << false;
    }

    void serverUrlChecks()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        const AppConfigResult result = load({"--server", url});
        QCOMPARE(bool(result.config), accepted);
        if (!accepted) {
            QVERIFY(result.error.startsWith(QLatin1String("Invalid server URL")));
            QVERIFY(!result.error.contains(u'\n'));
        }
    }

    void networkLimits_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("deadline") << "network/deadline_seconds"
                                  << "120" << true;
        QTest::newRow("deadline zero") << "network/deadline_seconds"
                                       << "0" << false;
        QTest::newRow("answer size") << "network/max_answer_mb"
                                     << "16" << true;
        QTest::newRow("answer size words") << "network/max_answer_mb"
                                           << "lots" << false;
        QTest::newRow("answer size beyond") << "network/max_answer_mb"
                                            << "5000" << false;
        QTest::newRow("timeout negative") << "network/timeout_seconds"
                                          << "-1" << false;
    }

    void networkLimits()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        const AppConfigResult result = load({}, {}, {}, {{key, value}});
        QCOMPARE(bool(result.config), accepted);
        if (!accepted)
            QVERIFY2(result.error.contains(key), qPrintable(result.error));
        const AppConfigResult defaults = load({});
        QCOMPARE(defaults.config->http.deadline, std::chrono::milliseconds(300000));
        QCOMPARE(defaults.config->http.maxAnswerBytes, qint64(256) << 20);
        if (accepted && key.endsWith(QLatin1String("max_answer_mb")))
            QCOMPARE(result.config->http.maxAnswerBytes, qint64(16) << 20);
    }

    void proxySetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown"); // what the About dialog shows of it
        QTest::newRow("system") << "system" << true << "system";
        QTest::newRow("none, any case") << " None " << true << "none";
        QTest::newRow("host and port")
            << "http://proxy.office.lan:3128" << true << "http://proxy.office.lan:3128";
        QTest::newRow("trailing slash")
            << "http://10.0.0.1:8080/" << true << "http://10.0.0.1:8080";
        QTest::newRow("ipv6") << "http://[::1]:3128" << true << "http://[::1]:3128";
        QTest::newRow("user and password")
            << "http://anna:s%40cret@proxy:3128" << true << "http://proxy:3128";
        QTest::newRow("no port") << "http://proxy.office.lan" << false << "";
        QTest::newRow("https proxy") << "https://proxy:3128" << false << "";
        QTest::newRow("socks") << "socks5://proxy:1080" << false << "";
        QTest::newRow("path") << "http://proxy:3128/pac" << false << "";
        QTest::newRow("bare host") << "proxy:3128" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }

    void proxySetting()
    {
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        const AppConfigResult result = load({"--proxy", value});
        QCOMPARE(bool(result.config), accepted);
        if (accepted) {
            QCOMPARE(result.config->http.proxy.displayText(), shown);
        } else {
            QVERIFY2(
                result.error.startsWith(QLatin1String("Invalid proxy")), qPrintable(result.error));
            QVERIFY(!result.error.contains(u'\n'));
        }
    }

    void proxyPrecedenceAndSecrets()
    {
        const QString env = QStringLiteral("VELMORA_PROXY=http://env-proxy:8080");
        const QList<std::pair<QString, QString>> file {{"network/proxy", "none"}};
        QCOMPARE(load({"--proxy", "http://cli-proxy:3128"}, {env}, {}, file)
                     .config->http.proxy.displayText(),
            "http://cli-proxy:3128");
        QCOMPARE(
            load({}, {env}, {}, file).config->http.proxy.displayText(), "http://env-proxy:8080");
        QCOMPARE(load({}, {}, {}, file).config->http.proxy.displayText(), "none");
        QCOMPARE(load({}).config->http.proxy.mode, ProxySetting::Mode::system);

        // The user name and password of a proxy URL are used, never repeated.
        const ProxySetting withUser
            = load({"--proxy", "http://anna:s%40cret@proxy:3128"}).config->http.proxy;
        QCOMPARE(withUser.user, "anna");
        QCOMPARE(withUser.password, "s@cret");
        const AppConfigResult refused = load({}, {"VELMORA_PROXY=https://anna:s3cret@proxy:3128"});
        QVERIFY(!refused.config);
        QVERIFY2(!refused.error.contains(QLatin1String("s3cret")), qPrintable(refused.error));
    }

    void caCertificateFile()
    {
        const AppConfigResult missing = load({"--ca-cert", dir.filePath("none.pem")});
        QVERIFY(!missing.config);
        QVERIFY(missing.error.contains(QLatin1String("none.pem")));

        QFile notPem(dir.filePath("bad.pem"));
        QVERIFY(notPem.open(QIODevice::WriteOnly));
        notPem.write("not a certificate");
        notPem.close();
        // Read once the application object exists (the TLS plugin is found through it).
        AppConfig config = *load({}, {"VELMORA_CA_CERT=" + notPem.fileName()}).config;
        QCOMPARE(config.caCertificateFile, notPem.fileName());
        QVERIFY(loadCaCertificates(config).contains(QLatin1String("no PEM certificate")));
        QVERIFY(config.http.extraCaCertificates.isEmpty());

        // A real one is read into the HTTP settings.
        QTemporaryDir certificateDir;
        QVERIFY(makeCertificate(certificateDir, "erp.example.com", "DNS:erp.example.com"));
        AppConfig trusting = *load({"--ca-cert", certificateDir.filePath("cert.pem")}).config;
        QCOMPARE(loadCaCertificates(trusting), QString());
        QCOMPARE(trusting.http.extraCaCertificates.size(), 1);
    }

    void helpAndVersionAndUnknownOptions()
    {
        QVERIFY(load({"--help"}).config->showHelp);
        QVERIFY(load({"--version"}).config->showVersion);
        const AppConfigResult unknown = load({"--bogus"});
        QVERIFY(!unknown.config);
        QVERIFY(unknown.error.contains(QLatin1String("bogus")));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestAppConfig)
#include "test_app_config.moc"
