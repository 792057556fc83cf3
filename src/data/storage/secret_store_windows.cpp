/*
 * Keeps secrets as generic credentials of Windows Credential Manager. CredentialManagerStore
 * answers the asynchronous interface by building a PartedSecret for the key, which does the
 * splitting and joining through CredentialManagerTable, where the Windows calls are made. The
 * table knows only single entries; the rule that a secret may span several lives in PartedSecret.
 * No operation suspends, so the result is there when the call returns.
 */
#include "data/storage/parted_secret.h"
#include "data/storage/secret_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

namespace {

QString windowsErrorText(DWORD error)
{
    wchar_t *text = nullptr;
    // With ALLOCATE_BUFFER the function takes the address of the pointer, hence the cast, and
    // allocates the text itself; LocalFree() must release it. If there is no text for the error,
    // `text` stays null and the message gives the number instead.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString message = text
        ? QString::fromWCharArray(text).trimmed()
        : QCoreApplication::translate("SecretStore", "Credential Manager error %1").arg(error);
    LocalFree(text);
    return message;
}

// Generic credentials of Windows Credential Manager, the user name being the
// service's name.
class CredentialManagerTable : public CredentialTable
{
public:
    explicit CredentialManagerTable(QString service)
        : service_(std::move(service))
    { }

    Entry read(const QString &name) override
    {
        PCREDENTIALW credential = nullptr;
        const std::wstring target = name.toStdWString();
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential))
            return absentOrFailed(GetLastError());
        Entry entry;
        // The blob and the comment lie in memory that CredFree() releases, so both are copied into
        // `entry` first.
        entry.bytes = QByteArray(reinterpret_cast<const char *>(credential->CredentialBlob),
            qsizetype(credential->CredentialBlobSize));
        if (credential->Comment)
            entry.comment = QString::fromWCharArray(credential->Comment);
        CredFree(credential);
        return entry;
    }

    QString write(const QString &name, const QByteArray &bytes, const QString &comment) override
    {
        const std::wstring target = name.toStdWString();
        const std::wstring user = service_.toStdWString();
        std::wstring note = comment.toStdWString();
        // The structure wants writable pointers, so the blob and the note are local copies. They,
        // `target` and `user` must all live until CredWriteW() returns, because the structure only
        // points at them.
        QByteArray blob = bytes;
        CREDENTIALW credential = {};
        credential.Type = CRED_TYPE_GENERIC;
        credential.TargetName = const_cast<wchar_t *>(target.c_str());
        credential.UserName = const_cast<wchar_t *>(user.c_str());
        credential.Comment = comment.isEmpty() ? nullptr : note.data();
        credential.CredentialBlobSize = DWORD(blob.size());
        credential.CredentialBlob = reinterpret_cast<LPBYTE>(blob.data());
        // The credential outlasts the logon session but stays on this computer.
        credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
        // An existing credential of the same name and type is replaced, which is what lets
        // PartedSecret switch to a new value by rewriting its first entry.
        if (!CredWriteW(&credential, 0))
            return windowsErrorText(GetLastError());
        return {};
    }

    Entry remove(const QString &name) override
    {
        const std::wstring target = name.toStdWString();
        if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0))
            return absentOrFailed(GetLastError());
        return {};
    }

    QStringList namesStartingWith(const QString &prefix) override
    {
        const std::wstring filter = (prefix + u'*').toStdWString();
        DWORD count = 0;
        PCREDENTIALW *credentials = nullptr;
        QStringList names;
        // The call also fails when no name matches, the usual case for a secret that fits in one
        // entry, and the list is then empty.
        if (!CredEnumerateW(filter.c_str(), 0, &count, &credentials))
            return names;
        for (DWORD i = 0; i < count; ++i) {
            // The filter looks at names only, while read() and remove() work on generic
            // credentials alone.
            if (credentials[i]->Type == CRED_TYPE_GENERIC)
                names << QString::fromWCharArray(credentials[i]->TargetName);
        }
        CredFree(credentials);
        return names;
    }

private:
    // Callers pass GetLastError() straight after the failed call, before another Windows call can
    // change it. An absent entry gets no error text, since it is an ordinary answer.
    static Entry absentOrFailed(DWORD error)
    {
        Entry entry;
        entry.status = error == ERROR_NOT_FOUND ? SecretStoreResult::Status::notFound
                                                : SecretStoreResult::Status::failed;
        if (error != ERROR_NOT_FOUND)
            entry.error = windowsErrorText(error);
        return entry;
    }

    QString service_;
};

// Windows Credential Manager, one secret per key, named "<service>/<key>".
// A credential holds at most 2,560 bytes of secret, less than a long bearer
// token with its user record may need: a longer text is kept in parts
// (PartedSecret). Its calls are local and quick; they complete before the
// task is awaited.
class CredentialManagerStore : public SecretStore
{
public:
    // CRED_MAX_CREDENTIAL_BLOB_SIZE of the Windows SDK since Vista; MinGW's
    // header still has the 512 of Windows XP.
    static constexpr qsizetype partBytes = 5 * 512;

    explicit CredentialManagerStore(QString service)
        : service_(service)
        , table_(std::move(service))
    { }

    QCoro::Task<SecretStoreResult> read(QString key) override { co_return secret(key).read(); }

    QCoro::Task<SecretStoreResult> write(QString key, QString text) override
    {
        co_return secret(key).write(text);
    }

    QCoro::Task<SecretStoreResult> remove(QString key) override { co_return secret(key).remove(); }

private:
    // The returned object borrows `table_` and is used up within one expression. Service "velmora"
    // and key "access_token" give the name "velmora/access_token", with further parts under
    // "velmora/access_token#<generation>.2" and so on.
    PartedSecret secret(const QString &key)
    {
        return PartedSecret(&table_, service_ + u'/' + key, partBytes);
    }

    // Must stay declared before `table_`: members are initialised in this order, and the
    // constructor copies `service` here before moving it into the table.
    QString service_;
    CredentialManagerTable table_;
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::forPlatform(const QString &service)
{
    return std::make_unique<CredentialManagerStore>(service);
}

QString SecretStore::placeDescription(const QString &service)
{
    // One arg() call fills both places marked %1.
    return QStringLiteral("Windows Credential Manager, generic credentials %1/userData and "
                          "%1/access_token")
        .arg(service);
}
