#include "app_fixture.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "json_fixture.h"
#include "test_main.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

const QByteArray user = R"({"id": 7, "username": "ana", "isActive": true,
    "date_updated": "2024-03-07T14:05:09.123Z", "branch": "MAIN", "token": "x"})";

QByteArray goodsIssuePage()
{
    OrderedJson issues = OrderedJson::array();
    for (int id = 1; id <= 20; ++id)
        issues.push_back({{"id", id}, {"reference", "GI-" + std::to_string(id)},
            {"transdate", "2024-03-07T14:05:00"}, {"remarks", "Night shift"},
            {"issue_row",
                {{{"item_code", "FLOUR"}, {"quantity", 10}, {"whsecode", "W1"}, {"uom", "KG"}}}}});
    return jsonText(pageAnswer(std::move(issues), 20));
}

} // namespace

// The main window at twice the pixel density (QT_SCALE_FACTOR=2 under a real
// X server): drawn at full resolution and saved as a screenshot.
class TestHighDpi : public QObject, private AppFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void mainWindowAtScaleTwo()
    {
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        setUpBackend();
        f->server->setHandler([](const RecordedRequest &request) {
            if (request.path.startsWith(QLatin1String("/api/production/issue_for_prod")))
                return CannedReply::json(goodsIssuePage());
            return CannedReply::json(R"({"data": []})");
        });
        storeSignedInUser(user);
        QVERIFY(launchApp());
        QWidget &window = app->window();
        window.resize(1100, 700);
        auto *tab = window.findChild<ForSapTab *>();
        QVERIFY(tab);
        QTRY_COMPARE(tab->fetchBloc().state().status, FetchingStatus::success);
        auto *grid = find<QTableView>(QStringLiteral("goodsIssueGrid"));
        grid->model()->setData(grid->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QTRY_VERIFY(!app->overlay().isShown());
        QTest::qWait(200); // let the window system paint

        QCOMPARE(window.devicePixelRatio(), 2.0);
        // Sizes stay in logical pixels: the grid keeps its rows and columns readable.
        QVERIFY(grid->verticalHeader()->defaultSectionSize() >= grid->fontMetrics().height());
        QVERIFY(grid->width() > 300);
        QCOMPARE(grid->model()->rowCount(), 20);
        // Icons come from vectors and are drawn at the doubled density.
        auto *toggle = find<QToolButton>(QStringLiteral("paneToggle"));
        const QPixmap icon = toggle->icon().pixmap(toggle->iconSize(), window.devicePixelRatio());
        QCOMPARE(icon.devicePixelRatio(), 2.0);
        QCOMPARE(icon.width(), toggle->iconSize().width() * 2);

        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window.winId());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.width() >= window.width() * 2 - 1);
        const QString path = QStringLiteral(VELMORA_SCREENSHOT_DIR "/velmora-window-2x.png");
        QVERIFY(shot.save(path));
        qInfo("screenshot at scale 2: %s (%dx%d)", qPrintable(path), shot.width(), shot.height());
        tearDownApp();
    }
};

VELMORA_TEST_MAIN(TestHighDpi)
#include "test_high_dpi.moc"
