#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

constexpr char comeForward[] = "come-forward\n";

} // namespace

SingleInstance::SingleInstance(QString folder, QString name, QObject *parent)
    : QObject(parent)
    , folder_(std::move(folder))
    , name_(std::move(name))
{ }

SingleInstance::~SingleInstance() = default;

QString SingleInstance::userFolder()
{
#if defined(Q_OS_WIN)
    // Windows' "runtime" location is the user's home folder itself.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
#else
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
#endif
}

QString SingleInstance::defaultName()
{
    // Windows names pipes machine-wide: the user's name keeps two users'
    // VELMORAs apart (on Linux the socket lies in the user's own folder).
    const QByteArray user = qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER")).toUtf8();
    return QStringLiteral("velmora-")
        + QString::fromLatin1(
            QCryptographicHash::hash(user, QCryptographicHash::Sha256).toHex().left(16));
}

QString SingleInstance::socketName() const
{
#if defined(Q_OS_WIN)
    return name_;
#else
    return QDir(folder_).filePath(name_ + QStringLiteral(".socket"));
#endif
}

bool SingleInstance::claim(const QString &serverUrl)
{
    serverUrl_ = serverUrl;
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(QDir(folder_).filePath(name_ + QStringLiteral(".lock")));
    // Held as long as the program runs: never stale by age, only when the
    // program that holds it is gone.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // Held by a running start, or not ours to take (a folder we cannot
        // write): only the first case is another VELMORA.
        if (lock_->error() == QLockFile::LockFailedError)
            return false;
        return true;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName()); // left by a start that crashed
    if (!server_->listen(socketName()))
        return true; // this start goes on alone; later ones will not find it
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine(64) == comeForward) {
                    peer->write(serverUrl_.toUtf8() + '\n');
                    peer->flush();
                    Q_EMIT comeForwardRequested();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

std::optional<QString> SingleInstance::askRunningToComeForward(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    std::optional<QString> answer;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&socket] { socket.write(comeForward); });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (!socket.canReadLine())
            return;
        answer = QString::fromUtf8(socket.readLine(4096)).trimmed();
        loop.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        // The running start may be between taking the lock and listening.
        if (deadline.isActive())
            QTimer::singleShot(100, &loop, [&] { socket.connectToServer(socketName()); });
    });
    deadline.start(timeoutMs);
    socket.connectToServer(socketName());
    // A local loop: in one process (the tests) the first start answers in it.
    if (!answer)
        loop.exec();
    return answer;
}
