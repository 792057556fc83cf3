#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QLocalServer;
class QLockFile;

// One VELMORA per user. The first start holds a lock file in the user's own
// runtime folder and listens on a local socket only that user may open;
// a later start asks it to bring its window to the front and ends. Two
// signed-in windows would each sign out under the other when closed.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `folder` is private to the user (the runtime folder); `name` tells
    // installs apart.
    SingleInstance(QString folder, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only start: it then answers later ones, telling
    // them `serverUrl`. False when another start holds the lock.
    bool claim(const QString &serverUrl);

    // In a later start: asks the running one to come to the front. Its
    // server URL, or nothing when it did not answer within `timeoutMs`.
    std::optional<QString> askRunningToComeForward(int timeoutMs = 5000);

    // The folder and name for this user's VELMORA.
    static QString userFolder();
    static QString defaultName();

Q_SIGNALS:
    // A later start asked for the window.
    void comeForwardRequested();

private:
    QString socketName() const;

    QString folder_;
    QString name_;
    QString serverUrl_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr; // a child
};
