#include "data/storage/secret_store.h"

#include <QCoreApplication>
#include <QStringList>

#include <windows.h>
// After windows.h, whose types it uses.
#include <wincred.h>

namespace {

// Windows Credential Manager, one generic credential per key, named
// "<service>/<key>". A credential holds at most 2,560 bytes of secret, less
// than a long bearer token with its user record may need: a longer text is
// kept in parts, "<service>/<key>", "<service>/<key>#2", ... and joined when
// read. Its calls are local and quick; they complete before the task is
// awaited.
class CredentialManagerStore : public SecretStore
{
public:
    // CRED_MAX_CREDENTIAL_BLOB_SIZE of the Windows SDK since Vista; MinGW's
    // header still has the 512 of Windows XP.
    static constexpr qsizetype partBytes = 5 * 512;

    explicit CredentialManagerStore(QString service)
        : service_(std::move(service))
    { }

    QCoro::Task<SecretStoreResult> read(QString key) override
    {
        QByteArray text;
        for (int part = 1;; ++part) {
            PCREDENTIALW credential = nullptr;
            const std::wstring target = targetName(key, part);
            if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NOT_FOUND && part > 1)
                    break;
                if (error == ERROR_NOT_FOUND)
                    co_return SecretStoreResult {SecretStoreResult::Status::notFound, {}, {}};
                co_return failure(error);
            }
            text.append(reinterpret_cast<const char *>(credential->CredentialBlob),
                qsizetype(credential->CredentialBlobSize));
            CredFree(credential);
        }
        co_return SecretStoreResult {SecretStoreResult::Status::ok, QString::fromUtf8(text), {}};
    }

    QCoro::Task<SecretStoreResult> write(QString key, QString text) override
    {
        const QByteArray bytes = text.toUtf8();
        int parts = 0;
        for (qsizetype at = 0; at < bytes.size() || parts == 0; at += partBytes) {
            ++parts;
            QByteArray part = bytes.mid(at, partBytes);
            const std::wstring target = targetName(key, parts);
            const std::wstring user = service_.toStdWString();
            CREDENTIALW credential = {};
            credential.Type = CRED_TYPE_GENERIC;
            credential.TargetName = const_cast<wchar_t *>(target.c_str());
            credential.UserName = const_cast<wchar_t *>(user.c_str());
            credential.CredentialBlobSize = DWORD(part.size());
            credential.CredentialBlob = reinterpret_cast<LPBYTE>(part.data());
            credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
            if (!CredWriteW(&credential, 0))
                co_return failure(GetLastError());
        }
        // Parts of a longer text written before are dropped.
        removeFrom(key, parts + 1);
        co_return SecretStoreResult {};
    }

    QCoro::Task<SecretStoreResult> remove(QString key) override
    {
        const DWORD error = removeFrom(key, 1);
        if (error == ERROR_NOT_FOUND)
            co_return SecretStoreResult {SecretStoreResult::Status::notFound, {}, {}};
        if (error != ERROR_SUCCESS)
            co_return failure(error);
        co_return SecretStoreResult {};
    }

private:
    std::wstring targetName(const QString &key, int part) const
    {
        QString name = service_ + u'/' + key;
        if (part > 1)
            name += u'#' + QString::number(part);
        return name.toStdWString();
    }

    // Deletes the parts from `first` on; the first failure, ERROR_NOT_FOUND
    // when there was nothing to delete, or ERROR_SUCCESS.
    DWORD removeFrom(const QString &key, int first) const
    {
        for (int part = first;; ++part) {
            const std::wstring target = targetName(key, part);
            if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) {
                const DWORD error = GetLastError();
                if (error == ERROR_NOT_FOUND)
                    return part == first ? ERROR_NOT_FOUND : ERROR_SUCCESS;
                return error;
            }
        }
    }

    static SecretStoreResult failure(DWORD error)
    {
        wchar_t *text = nullptr;
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        QString message = text
            ? QString::fromWCharArray(text).trimmed()
            : QCoreApplication::translate("SecretStore", "Credential Manager error %1").arg(error);
        LocalFree(text);
        return {SecretStoreResult::Status::failed, {}, message};
    }

    QString service_;
};

} // namespace

std::unique_ptr<SecretStore> SecretStore::forPlatform(const QString &service)
{
    return std::make_unique<CredentialManagerStore>(service);
}

QString SecretStore::placeDescription(const QString &service)
{
    return QStringLiteral("Windows Credential Manager, generic credentials %1/userData and "
                          "%1/access_token")
        .arg(service);
}
