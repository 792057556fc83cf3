// Memory with a 1000-issue page on screen: the whole client, signed in, against
// a loopback server that answers every call with the page in PAGE.json. Once
// the grid holds the page and has been painted it reports like velmora does
// ("ready <resident kB> ...") and ends.
//   page_on_screen PAGE.json
// With --scroll, the window is 1366 x 768 and the grid is scrolled from top
// to bottom one screen at a time instead, each step painted at once; it prints
// "scroll <steps> <worst ms> <median ms>" and ends.
//   page_on_screen PAGE.json --scroll
// With --server, the page comes from a server of its own (the one the
// browser comparison uses), and after the first page the pager's next-page
// button is pressed N times: each press is timed until the new page is
// painted in the grid, printed as "turn <ms>".
//   page_on_screen --server URL --turns N
#include "app/heap_tuning.h"
#include "app/my_app.h"
#include "app/ready_report.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "ui/shell/main_window.h"
#include "ui/shell/paint_watch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>

namespace {

// Answers every request on loopback with `body` as JSON.
class PageServer : public QTcpServer
{
public:
    explicit PageServer(QByteArray body)
        : body_(std::move(body))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request_[socket] += socket->readAll();
            if (!request_[socket].contains("\r\n\r\n"))
                return;
            request_.remove(socket);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        });
    }

    QByteArray body_;
    QHash<QTcpSocket *, QByteArray> request_;
};

// Scrolls `grid` from top to bottom a screen at a time, painting each step.
void reportScrolling(QTableView *grid)
{
    QScrollBar *bar = grid->verticalScrollBar();
    bar->setValue(0);
    grid->repaint();
    QList<double> steps;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep());
        grid->repaint();
        steps << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(steps.begin(), steps.end());
    std::printf("scroll %lld %.3f %.3f\n", qlonglong(steps.size()),
        steps.isEmpty() ? 0 : steps.last(), steps.isEmpty() ? 0 : steps[steps.size() / 2]);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// Presses the pager's next-page button `turns` times, one press after the
// page before is on screen, and prints how long each took to be painted.
class PageTurner : public QObject
{
public:
    PageTurner(QWidget *window, QTableView *grid, int turns)
        : window_(window)
        , grid_(grid)
        , turnsLeft_(turns)
    {
        // A page of the same length replaces the cells; another length resets.
        connect(grid->model(), &QAbstractItemModel::modelReset, this, &PageTurner::pageArrived);
        connect(grid->model(), &QAbstractItemModel::dataChanged, this, &PageTurner::pageArrived);
        QTimer::singleShot(100, this, &PageTurner::turn);
    }

private:
    void turn()
    {
        if (turnsLeft_-- == 0) {
            QCoreApplication::exit(0);
            return;
        }
        auto *next = window_->findChild<QAbstractButton *>(QStringLiteral("nextPageButton"));
        waiting_ = true;
        timer_.start();
        next->click();
    }

    void pageArrived()
    {
        if (!waiting_ || grid_->model()->rowCount() < 1000)
            return;
        waiting_ = false;
        auto *painted = new PaintWatch(window_, std::chrono::milliseconds(1000), this);
        connect(painted, &PaintWatch::painted, this, [this, painted] {
            std::printf("turn %.3f\n", double(timer_.nsecsElapsed()) / 1e6);
            std::fflush(stdout);
            painted->deleteLater();
            QTimer::singleShot(100, this, &PageTurner::turn); // let the machine settle
        });
    }

    QWidget *window_;
    QTableView *grid_;
    int turnsLeft_;
    bool waiting_ = false;
    QElapsedTimer timer_;
};

} // namespace

int main(int argc, char *argv[])
{
    keepFreedMemoryForReuse(); // as the client does
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments();
    const bool ownServer = arguments.size() > 4 && arguments[1] == QLatin1String("--server")
        && arguments[3] == QLatin1String("--turns");
    const int turns = ownServer ? arguments[4].toInt() : 0;
    QFile pageFile(arguments.value(1));
    if (!ownServer && !pageFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr,
            "usage: page_on_screen PAGE.json [--scroll] | page_on_screen --server URL --turns N\n");
        return 2;
    }
    const bool scrolling = arguments.value(2) == QLatin1String("--scroll");
    std::unique_ptr<PageServer> server;
    QUrl serverUrl(arguments.value(2));
    if (!ownServer) {
        server = std::make_unique<PageServer>(pageFile.readAll());
        serverUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort()));
    }
    HttpClient http(HttpClientSettings::forServer(serverUrl));
    LocalStorageRepo store(
        QStringLiteral("velmora-bench-") + QUuid::createUuid().toString(QUuid::Id128));
    BaseAPI api(http, [&store] { return store.tokenText(); });
    LoginAPI login(http);
    std::unique_ptr<AuthRepo> auth;
    std::unique_ptr<MyApp> root;

    auto start = [&]() -> QCoro::Task<> {
        auto opening = store.init();
        co_await std::move(opening);
        store.write(LocalStorageRepo::userDataKey,
            QStringLiteral(
                R"({"id": 1, "username": "bench", "isActive": true,)"
                R"( "date_updated": "2024-03-07T14:05:09.123Z", "branch": "MAIN", "token": "t"})"));
        store.write(LocalStorageRepo::accessTokenKey, QStringLiteral("t"));
        auth = std::make_unique<AuthRepo>(store, login);
        root = std::make_unique<MyApp>(MyApp::Dependencies {store, *auth, api});
        if (scrolling)
            root->window().resize(1366, 768);
        root->start(QStringLiteral("/"));
    };
    QTimer::singleShot(0, &app, [&] { start(); });

    // Polls until the grid holds the page, then lets one paint happen.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!root)
            return;
        auto *tab = root->window().findChild<ForSapTab *>();
        auto *grid = root->window().findChild<QTableView *>(QStringLiteral("goodsIssueGrid"));
        if (!tab || !grid || !grid->model() || grid->model()->rowCount() < 1000)
            return;
        poll.stop();
        root->window().repaint();
        if (ownServer)
            new PageTurner(&root->window(), grid, turns);
        else if (scrolling)
            QTimer::singleShot(50, &app, [grid] { reportScrolling(grid); });
        else
            QTimer::singleShot(50, &app, [] { reportReadyAndExit(); });
    });
    poll.start(10);
    const int status = app.exec();
    root.reset();
    return status;
}
