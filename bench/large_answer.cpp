// Peak memory while the client reads and parses one large JSON answer.
// A loopback server in this process makes the answer up as it sends it, so
// it holds only a few megabytes itself; the client's peak resident memory
// above what it had before the call is reported against the answer's size,
// read as the goods-issue repository reads it: once parsed with its issues
// checked and passed over, and once with its goods issues read:
//   large_answer [MEGABYTES] [--chunked]
// prints "answer <bytes> parsed_peak <bytes> loaded_peak <bytes> issues <n>".
#include "core/json/json_reader.h"
#include "data/http/http_client.h"
#include "features/goods_issue/data/goods_issue_models.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

// One goods issue as the server lists them, about half a kilobyte.
const QByteArray issue = R"({"id":1,"seriescode":"GI","transdate":"2024-03-07T14:05:00",)"
                         R"("reference":"GI-000001","remarks":"Morning bake, line 2",)"
                         R"("docstatus":"O","sap_number":null,"created_by":7,)"
                         R"("date_created":"2024-03-07T14:05:09.123Z","issue_row":[)"
                         R"({"item_code":"RM-FLOUR","quantity":125.5,"whsecode":"W1","uom":"KG"},)"
                         R"({"item_code":"RM-SUGAR","quantity":12.25,"whsecode":"W1","uom":"KG"},)"
                         R"({"item_code":"RM-YEAST","quantity":0.75,"whsecode":"W2","uom":"KG"},)"
                         R"({"item_code":"RM-SALT","quantity":1.5,"whsecode":"W1","uom":"KG"}]})";

// Sends a page of `count` issues, made up block by block as the socket drains.
class StreamingServer : public QTcpServer
{
public:
    StreamingServer(qint64 count, bool chunked)
        : count_(count)
        , chunked_(chunked)
    {
        for (int i = 0; i < blockIssues; ++i)
            block_ += issue + ',';
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }

    qint64 bodySize() const
    {
        return prefix().size() + (count_ - 1) * (issue.size() + 1) + issue.size() + suffix().size();
    }

private:
    static constexpr int blockIssues = 2000;

    QByteArray prefix() const { return R"({"data":[)"; }
    QByteArray suffix() const
    {
        return R"(],"pagination":{"total":)" + QByteArray::number(count_)
            + R"(,"pages":1,"current_page":1}})";
    }

    void serve(QTcpSocket *socket)
    {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            request_ += socket->readAll();
            if (!request_.contains("\r\n\r\n"))
                return;
            // Each request gets the whole answer anew.
            request_.clear();
            sent_ = 0;
            finished_ = false;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
            head += chunked_ ? QByteArray("Transfer-Encoding: chunked\r\n")
                             : "Content-Length: " + QByteArray::number(bodySize()) + "\r\n";
            socket->write(head + "\r\n");
            send(socket, prefix());
            pump(socket);
        });
    }

    void send(QTcpSocket *socket, const QByteArray &bytes)
    {
        if (chunked_)
            socket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
        else
            socket->write(bytes);
    }

    void pump(QTcpSocket *socket)
    {
        while (socket->bytesToWrite() < (4 << 20) && !finished_) {
            const qint64 left = count_ - 1 - sent_;
            if (left >= blockIssues) {
                send(socket, block_);
                sent_ += blockIssues;
            } else {
                QByteArray tail;
                for (qint64 i = 0; i < left; ++i)
                    tail += issue + ',';
                send(socket, tail + issue + suffix());
                if (chunked_)
                    socket->write("0\r\n\r\n");
                finished_ = true;
            }
        }
    }

    qint64 count_;
    bool chunked_;
    QByteArray block_;
    QByteArray request_;
    qint64 sent_ = 0;
    bool finished_ = false;
};

// A page whose issues are checked and passed over.
struct SkimmedIssue
{ };
struct SkimmedPage
{
    QList<SkimmedIssue> data;
};
std::optional<QList<SkimmedIssue>> skimIssues(JsonField &issues)
{
    return issues.optionalObjectArray<SkimmedIssue>("goods issue", [](JsonValue issue, TextPool *) {
        issue.skip();
        return SkimmedIssue {};
    });
}
constexpr JsonFieldRule<SkimmedPage> skimmedPageRules[] = {
    {"data",
        [](SkimmedPage &page, JsonField &issues) {
            if (auto read = skimIssues(issues))
                page.data = std::move(*read);
        }},
};
constexpr JsonRecordReader skimmedPageReader("goods issue page", skimmedPageRules);
const JsonLongList<SkimmedPage, SkimmedIssue> skimmedIssues {
    "data", &SkimmedPage::data, "goods issue", skimIssues};

qint64 statusFigure(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(qstrlen(name))).trimmed().split(' ').first().toLongLong()
                * 1024;
    return -1;
}

void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5"); // the peak starts again from what is resident now
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 && !args.at(1).startsWith(QLatin1String("--"))
        ? args.at(1).toLongLong()
        : 200;
    const bool chunked = args.contains(QStringLiteral("--chunked"));

    StreamingServer server((megabytes << 20) / (issue.size() + 1), chunked);
    HttpClientSettings settings = HttpClientSettings::forServer(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())));
    HttpClient client(settings);

    // Each pass asks for the answer anew and reads it as the goods-issue
    // repository does; the peak starts again from what is resident before it.
    const auto measure = [&](auto readAnswer, qint64 &peak) -> QString {
        QEventLoop loop;
        QString failure;
        auto call = [&]() -> QCoro::Task<> {
            try {
                const HttpRequest request {
                    "GET", QStringLiteral("/api/large"), {}, std::nullopt, {}};
                auto sending = client.send(request);
                HttpResponse response = co_await std::move(sending);
                readAnswer(std::move(response));
            } catch (const HttpClientError &error) {
                failure = error.cause.isEmpty() ? QStringLiteral("call failed") : error.cause;
            } catch (const JsonReadError &error) {
                failure = error.description();
            }
            loop.quit();
        };
        const qint64 before = statusFigure("VmRSS:");
        resetPeak();
        auto running = call();
        loop.exec();
        peak = statusFigure("VmHWM:") - before;
        return failure;
    };
    // Parsed only: every issue checked and passed over, none kept.
    qint64 parsedPeak = 0;
    QString failure = measure(
        [](HttpResponse response) {
            std::move(response).readJson(
                [](JsonValue root) { return skimmedPageReader.read(root); }, skimmedIssues);
        },
        parsedPeak);
    // Read: the goods issues made.
    qint64 loadedPeak = 0;
    qsizetype issues = 0;
    if (failure.isEmpty())
        failure = measure(
            [&issues](HttpResponse response) {
                issues = std::move(response)
                             .readJson(
                                 [](JsonValue root) {
                                     return PaginatedResultGoodsIssue::fromJson(root);
                                 },
                                 PaginatedResultGoodsIssue::issueList)
                             .data.size();
            },
            loadedPeak);
    if (!failure.isEmpty() || issues == 0) {
        std::fprintf(stderr, "large_answer: %s\n",
            failure.isEmpty() ? "the answer did not parse" : qPrintable(failure));
        return 1;
    }
    std::printf("answer %lld parsed_peak %lld loaded_peak %lld issues %lld\n",
        static_cast<long long>(server.bodySize()), static_cast<long long>(parsedPeak),
        static_cast<long long>(loadedPeak), static_cast<long long>(issues));
    return 0;
}
