// Memory with a 1000-issue page on screen: the whole client, signed in, against
// a loopback server that answers every call with the page in PAGE.json. Once
// the grid holds the page and has been painted it reports like velmora does
// ("ready <resident kB>") and ends.
//   page_on_screen PAGE.json
#include "app/heap_tuning.h"
#include "app/my_app.h"
#include "app/ready_report.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>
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

} // namespace

int main(int argc, char *argv[])
{
    keepFreedMemoryForReuse(); // as the client does
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QFile pageFile(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!pageFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: page_on_screen PAGE.json\n");
        return 2;
    }
    PageServer server(pageFile.readAll());
    HttpClient http(HttpClientSettings::forServer(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()))));
    BaseAPI api(http);
    LoginAPI login(http);
    LocalStorageRepo store(
        QStringLiteral("velmora-bench-") + QUuid::createUuid().toString(QUuid::Id128));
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
        QTimer::singleShot(50, &app, [] { reportReadyAndExit(); });
    });
    poll.start(10);
    const int status = app.exec();
    root.reset();
    return status;
}
