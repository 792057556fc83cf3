#pragma once

#include "data/storage/secret_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a secret kept in parts needs of a credential store whose entries hold
// a small, fixed number of bytes (Windows Credential Manager: 2,560).
class CredentialTable
{
public:
    struct Entry
    {
        SecretStoreResult::Status status = SecretStoreResult::Status::ok;
        QByteArray bytes;
        QString comment; // kept with the entry
        QString error; // the store's words when it failed
    };

    virtual ~CredentialTable() = default;
    virtual Entry read(const QString &name) = 0;
    // The store's words when it failed, else empty.
    virtual QString write(const QString &name, const QByteArray &bytes, const QString &comment) = 0;
    // notFound when there was none; `error` when it failed.
    virtual Entry remove(const QString &name) = 0;
    // The names of the entries that start with `prefix`.
    virtual QStringList namesStartingWith(const QString &prefix) = 0;
};

// A secret longer than one entry holds, kept so that a read returns the old
// value or the new one, never a mix of both. The first entry, under the
// secret's own name, says how many parts there are and under which
// generation ("parts=3 generation=9f04c2d1"); the other parts are named
// "<name>#<generation>.<n>". A write stores the new generation's parts
// first and then the first entry, which switches to them in one step; only
// then is every other part of the name removed (one whose removal failed
// goes with a later write). A read that misses a part fails rather than
// joining what it has. Entries of the earlier layout (no count; "<name>#2",
// "<name>#3", ... joined until one is missing) are still read, and removed
// by the next write.
class PartedSecret
{
public:
    PartedSecret(CredentialTable *table, QString name, qsizetype partBytes);

    SecretStoreResult read();
    SecretStoreResult write(const QString &text);
    SecretStoreResult remove();

private:
    struct Layout
    {
        int parts = 1;
        QString generation; // empty: the earlier layout, parts "#2", "#3", ...
        bool counted = false;
    };
    static Layout layoutOf(const QString &comment);
    QString partName(const QString &generation, int part) const;
    // Removes the parts of every generation but `kept` (none when empty).
    void removePartsBut(const QString &kept);

    CredentialTable *table_;
    QString name_;
    qsizetype partBytes_;
};
