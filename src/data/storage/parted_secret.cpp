/*
 * Cuts a secret's UTF-8 text into entries of a CredentialTable and joins them again. The comment
 * on the first entry decides everything: layoutOf() turns it into a part count and a generation,
 * and partName() builds from those the names a read asks for. A write stores parts 2 and up, then
 * the first entry, then clears the rest, and that order must stay. Nothing about the stored layout
 * is remembered between calls; read() and write() look it up in the table each time.
 */
#include "data/storage/parted_secret.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

using Status = SecretStoreResult::Status;

SecretStoreResult failed(const QString &error)
{
    return {Status::failed, {}, error};
}

// The earlier layout's parts are joined until one is missing, and no secret
// was ever this long.
constexpr int mostLegacyParts = 64;

} // namespace

PartedSecret::PartedSecret(CredentialTable *table, QString name, qsizetype partBytes)
    : table_(table)
    , name_(std::move(name))
    , partBytes_(partBytes)
{ }

// A comment that does not match gives the default Layout, not counted, which sends read() down the
// path of the earlier layout. "parts=0" does not match, and "parts=1" matches with an empty
// generation because that group is optional.
PartedSecret::Layout PartedSecret::layoutOf(const QString &comment)
{
    static const QRegularExpression counted(
        QStringLiteral("^parts=([1-9][0-9]{0,3})(?: generation=([0-9a-f]{8}))?$"));
    const QRegularExpressionMatch match = counted.match(comment);
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toInt(), match.captured(2), true};
}

QString PartedSecret::partName(const QString &generation, int part) const
{
    if (generation.isEmpty())
        return name_ + u'#' + QString::number(part);
    return name_ + u'#' + generation + u'.' + QString::number(part);
}

SecretStoreResult PartedSecret::read()
{
    const CredentialTable::Entry first = table_->read(name_);
    if (first.status != Status::ok)
        return {first.status, {}, first.error};
    QByteArray bytes = first.bytes;
    const Layout layout = layoutOf(first.comment);
    if (!layout.counted) {
        for (int part = 2; part <= mostLegacyParts; ++part) {
            const CredentialTable::Entry next = table_->read(partName({}, part));
            if (next.status == Status::notFound)
                break;
            if (next.status == Status::failed)
                return failed(next.error);
            bytes += next.bytes;
        }
        return {Status::ok, QString::fromUtf8(bytes), {}};
    }
    for (int part = 2; part <= layout.parts; ++part) {
        const CredentialTable::Entry next = table_->read(partName(layout.generation, part));
        if (next.status == Status::failed)
            return failed(next.error);
        // Reported as failed, not notFound, so that a damaged secret is not taken for one that was
        // never stored.
        if (next.status == Status::notFound)
            return failed(QCoreApplication::translate(
                "SecretStore", "Part %1 of %2 of the stored %3 is missing.")
                              .arg(part)
                              .arg(layout.parts)
                              .arg(name_));
        bytes += next.bytes;
    }
    // Decoded only after joining: the cuts fall at fixed byte counts and can split a multi-byte
    // character between two parts.
    return {Status::ok, QString::fromUtf8(bytes), {}};
}

SecretStoreResult PartedSecret::write(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Rounds up: with 2,560 bytes per part, 2,560 bytes make one part and 2,561 make two. Empty
    // text still counts as one part, so the first entry is written.
    const int parts = int(qMax<qsizetype>(1, (bytes.size() + partBytes_ - 1) / partBytes_));
    // What is stored now, to remove once the new value is in place.
    const CredentialTable::Entry before = table_->read(name_);
    const Layout old = before.status == Status::ok ? layoutOf(before.comment) : Layout {};

    QString generation;
    if (parts > 1) {
        do {
            // Setting bit 28 keeps the first hex digit from being zero, so the number has the
            // eight digits layoutOf() expects: 0x00abc123 becomes "10abc123". A draw equal to the
            // stored generation is repeated, as its parts would overwrite those still in use.
            generation = QString::number(QRandomGenerator::global()->generate() | 0x10000000u, 16);
        } while (generation == old.generation);
    }
    for (int part = 2; part <= parts; ++part) {
        // For 6,000 bytes at 2,560 a part, part 2 takes bytes 2,560 to 5,119 and part 3 the last
        // 880.
        const QString error = table_->write(
            partName(generation, part), bytes.mid((part - 1) * partBytes_, partBytes_), {});
        if (!error.isEmpty()) {
            // The old value is untouched; what was written of the new goes.
            for (int written = 2; written < part; ++written)
                table_->remove(partName(generation, written));
            return failed(error);
        }
    }
    QString comment = QStringLiteral("parts=%1").arg(parts);
    if (parts > 1)
        comment += QStringLiteral(" generation=") + generation;
    if (const QString error = table_->write(name_, bytes.left(partBytes_), comment);
        !error.isEmpty()) {
        for (int part = 2; part <= parts; ++part)
            table_->remove(partName(generation, part));
        return failed(error);
    }
    // The old parts are no longer read; one left behind by a failed removal
    // costs a little room until the next write, never a wrong value.
    removePartsBut(generation);
    return {};
}

// An empty `kept` removes every name with the "#" prefix, "#2" of the earlier layout included. The
// first entry has no "#" and is not touched.
void PartedSecret::removePartsBut(const QString &kept)
{
    const QString prefix = name_ + u'#';
    const QString keptPrefix = kept.isEmpty() ? QString() : prefix + kept + u'.';
    for (const QString &part : table_->namesStartingWith(prefix)) {
        if (keptPrefix.isEmpty() || !part.startsWith(keptPrefix))
            table_->remove(part);
    }
}

SecretStoreResult PartedSecret::remove()
{
    // The first entry goes first: from then on the secret reads as absent.
    const CredentialTable::Entry removed = table_->remove(name_);
    if (removed.status != Status::ok)
        return {removed.status, {}, removed.error};
    removePartsBut({});
    return {};
}
