/*
 * Keeps the demo server's users, sign-in tokens, goods issues and bills of materials in one SQLite
 * file and hands them out as JSON. Opening a store either rebuilds and seeds the tables or keeps
 * the existing data, and the query methods then reach the file through one named connection. SQL
 * goes through a helper that turns a database error into a Refusal with status 500, while bad
 * input is refused with 400 or 404. Methods that write several rows wrap them in a transaction, so
 * that a refusal halfway leaves nothing behind. Signing in means reading the user's record,
 * hashing the offered password with its salt, comparing, and then issuing a token that later
 * requests are looked up by.
 */
#include "demo_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUuid>
#include <QVariant>

namespace {

// Stored hashes match only while this count stays the same. The constructor rehashes the demo
// user's password on each opening, so a new count takes effect at the next start.
constexpr int pbkdf2Iterations = 120000;

// Seeding, the password refresh at start and the sign-in share this derivation, so their results
// can be compared byte for byte. The result is 32 bytes long.
QByteArray passwordHash(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, pbkdf2Iterations, 32);
}

// The count must be a multiple of 4, because the generator fills whole 32-bit words: 16 bytes are
// 4 words. With 10, two words would be written and the last 2 bytes would stay uninitialized.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), count / 4);
    return bytes;
}

// The tokens table holds this digest instead of the token, so a lookup has to hash the offered
// token first. No salt is needed, since a token is itself 32 random bytes.
QString tokenDigest(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Runs a statement with bound values; a failure is the server's fault.
QSqlQuery run(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    // Values are bound by position, so the list needs one entry per question mark, in the order in
    // which they appear in the SQL.
    QSqlQuery query(db);
    if (!query.prepare(sql))
        throw Refusal(500, QStringLiteral("Database error: %1").arg(query.lastError().text()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    // Inside a transaction this exception is also what leads the caller's catch block to roll
    // back.
    if (!query.exec())
        throw Refusal(500, QStringLiteral("Database error: %1").arg(query.lastError().text()));
    // A SELECT comes back positioned before its first row, so callers must call next() before they
    // read a value.
    return query;
}

// Keeps numbers as JSON numbers and SQL NULL as JSON null; text and other types become strings.
QJsonValue nullable(const QVariant &value)
{
    // Tested first because the conversions below would turn a NULL number into 0 and a NULL text
    // into an empty string.
    if (value.isNull())
        return QJsonValue::Null;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

// The query must stand on a row. Columns are found by name, so the list may be in another order
// than the SELECT, but a name the SELECT lacks ends up as null instead of an error.
QJsonObject rowObject(const QSqlQuery &query, const QStringList &columns)
{
    QJsonObject object;
    for (const QString &column : columns)
        object.insert(column, nullable(query.value(column)));
    return object;
}

// Gives text such as 2024-01-02T12:10:00.000Z. With a fixed width and one time zone, such texts
// sort in time order.
QString isoUtc(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODateWithMs);
}

// One list builds both the SELECT and the JSON keys, so the two cannot drift apart. The branch
// column is filtered on but is not part of the answer.
const QStringList issueColumns {"id", "series", "objtype", "seriescode", "transnumber", "transdate",
    "reference", "docstatus", "prod_order_id", "sap_number", "remarks", "created_by", "updated_by",
    "canceled_by", "date_created", "date_canceled", "date_updated", "confirmed_by",
    "date_confirmed"};
// doc_id has to stay in the list, because goodsIssuesForSap() uses it to put rows under their
// issue.
const QStringList rowColumns {
    "id", "doc_id", "item_code", "quantity", "whsecode", "uom", "inv_qty", "inv_uom"};
// id has to stay in the list, because billsOfMaterials() uses it to find a bill's rows.
const QStringList bomColumns {"id", "item_code", "quantity", "uom", "premix_code", "base_weight",
    "base_uom", "tdw", "dw_pc_unbake", "dw_pc_baked", "remarks"};

} // namespace

// The random connection name lets several stores live in one process, since Qt keeps connections
// in a registry keyed by name.
DemoStore::DemoStore(const QString &path, bool reset, const QString &demoPassword)
    : connection_(QUuid::createUuid().toString())
{
    // Registers the connection under its name; db() fetches it from there, so no handle needs to
    // be kept as a member.
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    database.setDatabaseName(path);
    if (!database.open())
        throw std::runtime_error(
            "cannot open " + path.toStdString() + ": " + database.lastError().text().toStdString());
    // Opening a path that does not exist creates an empty file, so a missing users table is the
    // sign that the data has yet to be seeded.
    const bool fresh = !db().tables().contains(QStringLiteral("users"));
    if (reset || fresh) {
        // Rebuilt in one transaction: an earlier file's tables go whatever
        // refers to what, and a failure leaves the file as it was. Foreign
        // keys are switched on once the tables are consistent again.
        run(db(), QStringLiteral("PRAGMA foreign_keys = OFF"));
        QSqlDatabase database = db();
        database.transaction();
        try {
            // A table name cannot be bound as a value, so it is placed in the text as a quoted
            // identifier. The list of names is complete before the first drop.
            for (const QString &table : database.tables())
                run(database, QStringLiteral("DROP TABLE \"%1\"").arg(QString(table).remove(u'"')));
            // The tables must exist before seed() fills them, and createSchema() needs the drops
            // above to have happened.
            createSchema();
            seed(demoPassword);
        } catch (...) {
            // SQLite's DDL is transactional, so the dropped tables return as well; the error then
            // goes on to whoever opened the store.
            database.rollback();
            throw;
        }
        if (!database.commit())
            throw std::runtime_error(
                "cannot rebuild the demo data: " + database.lastError().text().toStdString());
    }
    // SQLite keeps this setting per connection, not in the file, so each opening has to switch it
    // on. The cascade from boms to bom_rows depends on it.
    run(db(), QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!(reset || fresh)) {
        // The password setting always wins, so the printed hint stays true.
        const QByteArray salt = randomBytes(16);
        // Salt and hash change together, as neither is usable without the other. Tokens are left
        // alone, so sessions from an earlier run last until they expire.
        run(db(), QStringLiteral("UPDATE users SET salt = ?, hash = ? WHERE username = 'demo'"),
            {salt, passwordHash(demoPassword, salt)});
    }
}

// The connection is closed first and then taken out of Qt's registry under its name.
DemoStore::~DemoStore()
{
    {
        // The inner scope ends this handle's life before removeDatabase(), which would otherwise
        // warn that the connection is still in use.
        QSqlDatabase database = db();
        database.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}

// Qt allows a connection to be used only in the thread that created it, so methods that come
// through here belong on the store's own thread. hashPassword() does not, which is why it can run
// elsewhere.
QSqlDatabase DemoStore::db() const
{
    return QSqlDatabase::database(connection_);
}

// Expects a file without these tables, since no statement says IF NOT EXISTS. Dates are stored as
// ISO text, except a token's expires_at, which is an integer of epoch seconds. The issues_open
// index starts with sap_number because goodsIssuesForSap() always filters on whether that is NULL.
void DemoStore::createSchema()
{
    // Long statements are split over lines; adjacent literals join on purpose.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma)
    const QStringList statements {
        "CREATE TABLE users (id INTEGER PRIMARY KEY, username TEXT UNIQUE NOT NULL, fullname TEXT, "
        "is_active INTEGER NOT NULL, date_updated TEXT NOT NULL, branch TEXT, whse TEXT, salt BLOB "
        "NOT NULL, "
        "hash BLOB NOT NULL)",
        "CREATE TABLE tokens (digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES "
        "users(id), "
        "expires_at INTEGER NOT NULL)",
        "CREATE TABLE branches (id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL, name TEXT, "
        "series_code TEXT, pricelist_code TEXT)",
        "CREATE TABLE uoms (id INTEGER PRIMARY KEY, code TEXT UNIQUE NOT NULL, description TEXT)",
        "CREATE TABLE items (id INTEGER PRIMARY KEY, item_code TEXT UNIQUE NOT NULL, item_name "
        "TEXT, "
        "uom TEXT NOT NULL, item_group TEXT NOT NULL, price REAL, uom_group INTEGER)",
        "CREATE TABLE issues (id INTEGER PRIMARY KEY, series INTEGER, objtype INTEGER, seriescode "
        "TEXT, "
        "transnumber INTEGER, transdate TEXT, reference TEXT, docstatus TEXT, prod_order_id "
        "INTEGER, "
        "sap_number INTEGER, remarks TEXT, created_by INTEGER, updated_by INTEGER, canceled_by "
        "INTEGER, "
        "date_created TEXT, date_canceled TEXT, date_updated TEXT, confirmed_by INTEGER, "
        "date_confirmed TEXT, branch TEXT NOT NULL)",
        "CREATE INDEX issues_open ON issues (sap_number, branch, transdate)",
        "CREATE TABLE issue_rows (id INTEGER PRIMARY KEY, doc_id INTEGER NOT NULL REFERENCES "
        "issues(id), "
        "item_code TEXT, quantity REAL, whsecode TEXT, uom TEXT, inv_qty REAL, inv_uom TEXT)",
        "CREATE INDEX issue_rows_doc ON issue_rows (doc_id)",
        "CREATE TABLE boms (id INTEGER PRIMARY KEY, item_code TEXT NOT NULL, quantity REAL NOT "
        "NULL, "
        "uom TEXT NOT NULL, premix_code TEXT, base_weight REAL, base_uom TEXT, tdw REAL, "
        "dw_pc_unbake REAL, "
        "dw_pc_baked REAL, remarks TEXT)",
        "CREATE TABLE bom_rows (id INTEGER PRIMARY KEY, bom_id INTEGER NOT NULL REFERENCES "
        "boms(id) "
        "ON DELETE CASCADE, item_code TEXT NOT NULL, quantity REAL NOT NULL, uom TEXT NOT NULL)",
    };
    // NOLINTEND(bugprone-suspicious-missing-comma)

    for (const QString &statement : statements)
        run(db(), statement);
}

// Expects freshly created, empty tables. The demo user is inserted first and so gets id 1, which
// the goods issues below use as a literal in created_by. The generator for the issues has a fixed
// seed, so a rebuild yields the same issues, while the password salt is new each time.
void DemoStore::seed(const QString &demoPassword)
{
    // Another handle on the same connection, so these inserts take part in the transaction the
    // constructor began.
    QSqlDatabase database = db(); // inside the caller's transaction
    const QByteArray salt = randomBytes(16);
    run(database,
        QStringLiteral("INSERT INTO users (username, fullname, is_active, date_updated, branch, "
                       "whse, salt, hash) "
                       "VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
        {QStringLiteral("demo"), QStringLiteral("Demo Baker"),
            isoUtc(QDateTime::currentDateTimeUtc()), QStringLiteral("MAIN"),
            QStringLiteral("W-MAIN"), salt, passwordHash(demoPassword, salt)});

    // Other codes are derived from the branch code: MAIN gives series GI-MAIN, price list PL-MAIN
    // and, in the issue rows, warehouse W-MAIN.
    const QList<std::pair<QString, QString>> branchList {{"MAIN", "Main Bakery"},
        {"NORTH", "North Outlet"}, {"SOUTH", "South Outlet"}, {"EAST", "East Kiosk"}};
    for (const auto &[code, name] : branchList)
        run(database,
            QStringLiteral("INSERT INTO branches (code, name, series_code, pricelist_code) VALUES "
                           "(?, ?, ?, ?)"),
            {code, name, QStringLiteral("GI-") + code, QStringLiteral("PL-") + code});
    const QList<std::pair<QString, QString>> unitList {{"KG", "Kilogram"}, {"G", "Gram"},
        {"PC", "Piece"}, {"L", "Liter"}, {"ML", "Milliliter"}, {"PACK", "Pack"}};
    for (const auto &[code, description] : unitList)
        run(database, QStringLiteral("INSERT INTO uoms (code, description) VALUES (?, ?)"),
            {code, description});

    // The members are in the order of the initializers below; the pointers refer to string
    // literals, which outlive the function.
    struct Item
    {
        const char *code, *name, *uom, *group;
        double price;
    };
    // The code's prefix matters: items starting with RM- or PK- are picked further down as
    // materials for issues and bills, and the others are not.
    const Item itemList[] = {{"FG-PANDESAL", "Pandesal", "PC", "Breads", 3},
        {"FG-LOAF", "White Loaf", "PC", "Breads", 55},
        {"FG-ENSAYMADA", "Ensaymada", "PC", "Breads", 25},
        {"FG-CHOCO-CAKE", "Chocolate Cake", "PC", "Cakes", 650},
        {"FG-UBE-CAKE", "Ube Cake", "PC", "Cakes", 700},
        {"FG-LATTE", "Cafe Latte", "PC", "Coffee Shop", 120},
        {"FG-CROISSANT", "Croissant", "PC", "Coffee Shop", 85},
        {"RM-FLOUR", "Bread Flour", "KG", "Raw Materials", 48},
        {"RM-SUGAR", "White Sugar", "KG", "Raw Materials", 70},
        {"RM-YEAST", "Instant Yeast", "G", "Raw Materials", 0.9},
        {"RM-BUTTER", "Butter", "KG", "Raw Materials", 420},
        {"RM-EGG", "Eggs", "PC", "Raw Materials", 8},
        {"RM-MILK", "Fresh Milk", "L", "Raw Materials", 95},
        {"RM-SALT", "Salt", "G", "Raw Materials", 0.05},
        {"RM-COFFEE", "Coffee Beans", "KG", "Raw Materials", 900},
        {"IG-DOUGH", "Sweet Dough", "KG", "Intermediate Goods", 60},
        {"IG-FILLING", "Ube Filling", "KG", "Intermediate Goods", 180},
        {"PM-SWEET", "Sweet Premix", "KG", "Premix", 110},
        {"PM-CAKE", "Cake Premix", "KG", "Premix", 150},
        {"PK-BOX", "Cake Box", "PC", "Packaging Materials", 15},
        {"PK-BAG", "Paper Bag", "PC", "Packaging Materials", 1.5},
        {"PK-CUP", "Coffee Cup", "PC", "Packaging Materials", 4}};
    for (const Item &item : itemList)
        run(database,
            QStringLiteral(
                "INSERT INTO items (item_code, item_name, uom, item_group, price, uom_group) "
                "VALUES (?, ?, ?, ?, ?, 1)"),
            {QString::fromLatin1(item.code), QString::fromLatin1(item.name),
                QString::fromLatin1(item.uom), QString::fromLatin1(item.group), item.price});

    // A few hundred open goods issues over the past months, 1-15 rows each.
    QRandomGenerator random(20241215);
    // Picks the 8 RM- and 3 PK- items, 11 in all. The pointers lead into itemList and are valid
    // only while this function runs.
    const QList<const Item *> materials = [&] {
        QList<const Item *> list;
        for (const Item &item : itemList)
            if (QString::fromLatin1(item.code).startsWith(QLatin1String("RM-"))
                || QString::fromLatin1(item.code).startsWith(QLatin1String("PK-")))
                list << &item;
        return list;
    }();
    const QDateTime start(QDate(2024, 1, 2), QTime(6, 0), QTimeZone::utc());
    for (int n = 1; n <= 320; ++n) {
        // The draws come from one sequence, so adding or moving one changes the data of the issues
        // after it.
        const QString branch = branchList[random.bounded(int(branchList.size()))].first;
        // Issues are six hours apart plus less than an hour of jitter, so dates rise with n. The
        // first falls between 12:00 and 13:00 on 2 January 2024, and number 320 lands 80 days
        // after the start, on 22 March.
        const QDateTime when = start.addSecs(qint64(n) * 6 * 3600 + random.bounded(3600));
        // sap_number is left out and so is NULL, which makes each seeded issue open. For n = 1 the
        // numbers are transnumber 1001, reference PO-05001 (padded to five digits) and production
        // order 9001.
        const QSqlQuery issue = run(database,
            QStringLiteral("INSERT INTO issues (series, objtype, seriescode, transnumber, "
                           "transdate, reference, "
                           "docstatus, prod_order_id, remarks, created_by, date_created, branch) "
                           "VALUES (?, 60, ?, ?, ?, ?, 'O', ?, ?, 1, ?, ?)"),
            {1, QStringLiteral("GI-") + branch, 1000 + n,
                when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
                QStringLiteral("PO-%1").arg(5000 + n, 5, 10, QLatin1Char('0')), 9000 + n,
                n % 4 == 0 ? QStringLiteral("Night shift") : QString(), isoUtc(when), branch});
        // id is an INTEGER PRIMARY KEY, so SQLite's last row id is the issue's id, and the rows
        // below refer to it.
        const qint64 issueId = issue.lastInsertId().toLongLong();
        const int rows = 1 + random.bounded(15);
        for (int r = 0; r < rows; ++r) {
            // Drawn independently for each row, so one issue can hold the same item twice.
            const Item *item = materials[random.bounded(int(materials.size()))];
            // Quantities run from 0.25 to 100 in quarters, which a double holds exactly, so sums
            // of them show no rounding noise.
            const double quantity = double(1 + random.bounded(400)) / 4.0;
            // Quantity and unit are written twice, since issue and inventory unit are the same
            // here and no conversion applies.
            run(database,
                QStringLiteral("INSERT INTO issue_rows (doc_id, item_code, quantity, whsecode, "
                               "uom, inv_qty, inv_uom) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {issueId, QString::fromLatin1(item->code), quantity, QStringLiteral("W-") + branch,
                    QString::fromLatin1(item->uom), quantity, QString::fromLatin1(item->uom)});
        }
    }

    // A dozen bills of materials.
    const char *finished[] = {
        "FG-PANDESAL", "FG-LOAF", "FG-ENSAYMADA", "FG-CHOCO-CAKE", "FG-UBE-CAKE", "FG-CROISSANT"};
    // Six products in two versions. For n = 7 that is FG-LOAF as Version 2, with quantity 50 * (1
    // + 1) = 100, premix PM-SWEET because n is odd, and base weight 19.5.
    for (int n = 0; n < 12; ++n) {
        const QString code = QString::fromLatin1(finished[n % 6]);
        const QSqlQuery bom = run(database,
            QStringLiteral(
                "INSERT INTO boms (item_code, quantity, uom, premix_code, base_weight, base_uom, "
                "tdw, "
                "dw_pc_unbake, dw_pc_baked, remarks) VALUES (?, ?, 'PC', ?, ?, 'KG', ?, ?, ?, ?)"),
            {code, 50.0 * (1 + n % 3), n % 2 ? QVariant(QStringLiteral("PM-SWEET")) : QVariant(),
                12.5 + n, 25.0 + n, 0.05 + n * 0.01, 0.045 + n * 0.01,
                QStringLiteral("Version %1").arg(1 + n / 6)});
        const qint64 bomId = bom.lastInsertId().toLongLong();
        // Gives 3 to 5 rows, fewer than the 11 materials, so no item repeats within a bill.
        for (int r = 0; r < 3 + n % 3; ++r) {
            // The modulo wraps around the end of the list: n = 8 takes materials 8, 9, 10, 0 and
            // 1.
            const Item *item = materials[(n + r) % materials.size()];
            run(database,
                QStringLiteral(
                    "INSERT INTO bom_rows (bom_id, item_code, quantity, uom) VALUES (?, ?, ?, ?)"),
                {bomId, QString::fromLatin1(item->code), 0.5 * (r + 1),
                    QString::fromLatin1(item->uom)});
        }
    }
}

// The first step of a sign-in. It makes no decision itself: an unknown or inactive user still gets
// a record with a salt, so the caller can hash in either case and leave the verdict to accepts().
SignInRecord DemoStore::signInRecord(const QString &username)
{
    QSqlQuery user = run(db(),
        QStringLiteral("SELECT id, username, fullname, is_active, date_updated, branch, "
                       "whse, salt, hash FROM users WHERE username = ?"),
        {username});
    SignInRecord record;
    if (!user.next()) {
        // Unknown users cost the same time as wrong passwords.
        record.salt = QByteArray(16, 'x');
        // userId is unset here and hash is empty, so accepts() refuses whatever was typed.
        return record;
    }
    record.userId = user.value("id").toLongLong();
    record.active = user.value("is_active").toBool();
    record.salt = user.value("salt").toByteArray();
    record.hash = user.value("hash").toByteArray();
    // Salt and hash are kept out of this object, because it goes to the client.
    record.user = rowObject(user, {"id", "username", "fullname", "date_updated", "branch", "whse"});
    // Written as true whatever the column says; the real flag is in record.active. The object
    // therefore belongs in an answer only after accepts() has returned true.
    record.user.insert(QStringLiteral("isActive"), true);
    return record;
}

// Uses the same derivation as the stored hash, so with the record's salt the right password gives
// equal bytes.
QByteArray DemoStore::hashPassword(const QString &password, const QByteArray &salt)
{
    return passwordHash(password, salt);
}

// Refuses unknown and inactive users here, after the slow hash has already been paid for, so the
// early return does not save them that time.
bool SignInRecord::accepts(const QByteArray &computedHash) const
{
    if (!userId || !active || computedHash.size() != hash.size())
        return false;
    unsigned char difference = 0; // compared in constant time
    // XOR leaves a bit set where two bytes differ, and OR collects those bits: 0x41 against 0x43
    // leaves 0x02, and no later byte can clear it. Leaving the loop at the first difference would
    // reveal how many leading bytes matched.
    for (qsizetype i = 0; i < hash.size(); ++i)
        difference |= static_cast<unsigned char>(computedHash[i] ^ hash[i]);
    return difference == 0;
}

// The returned text of 64 hex digits is the only copy of the token, as the table gets just its
// digest. Call it only once accepts() has returned true, because nothing here checks the password.
QString DemoStore::issueToken(qint64 userId)
{
    const QString token = QString::fromLatin1(randomBytes(32).toHex());
    // Expired tokens are cleared away here, on each new sign-in. The strict comparison matches
    // userForToken(), which still honours a token in the very second it expires.
    run(db(), QStringLiteral("DELETE FROM tokens WHERE expires_at < ?"),
        {QDateTime::currentSecsSinceEpoch()});
    // The expiry is fixed at this moment, so a later setTokenLifetime() does not alter tokens
    // already issued. The user must exist, or the foreign key makes the insert fail.
    run(db(), QStringLiteral("INSERT INTO tokens (digest, user_id, expires_at) VALUES (?, ?, ?)"),
        {tokenDigest(token), userId, QDateTime::currentSecsSinceEpoch() + tokenLifetimeSeconds_});
    return token;
}

// An unknown token and an expired one look the same to the caller: both return no id.
std::optional<qint64> DemoStore::userForToken(const QString &token)
{
    QSqlQuery found = run(db(),
        QStringLiteral("SELECT user_id FROM tokens WHERE digest = ? AND expires_at >= ?"),
        {tokenDigest(token), QDateTime::currentSecsSinceEpoch()});
    if (!found.next())
        return std::nullopt;
    return found.value(0).toLongLong();
}

// Builds a page with three queries, however many issues it holds: a count, the headers, and the
// rows of those headers, which are then attached in memory.
QJsonObject DemoStore::goodsIssuesForSap(const GoodsIssueQuery &q)
{
    // Only fixed text is added to this condition; what the client sent goes into values. Each
    // added question mark needs its value appended in the same step, or later ones shift.
    QString where = q.posted ? QStringLiteral("sap_number IS NOT NULL")
                             : QStringLiteral("sap_number IS NULL");
    QVariantList values;
    if (q.from) {
        where += QStringLiteral(" AND date(transdate) >= date(?)");
        values << q.from->toString(Qt::ISODate);
    }
    // date() drops the time, so the last day counts in full: an issue at 2024-01-31T18:20:00
    // passes with 2024-01-31 as the end, whereas a plain text comparison would place it after that
    // day.
    if (q.to) {
        where += QStringLiteral(" AND date(transdate) <= date(?)");
        values << q.to->toString(Qt::ISODate);
    }
    if (!q.branch.isEmpty()) {
        where += QStringLiteral(" AND branch = ?");
        values << q.branch;
    }
    // Shares the condition and values with the page query below, so the total matches what paging
    // through would show.
    QSqlQuery count
        = run(db(), QStringLiteral("SELECT COUNT(*) FROM issues WHERE ") + where, values);
    count.next();
    const qint64 total = count.value(0).toLongLong();
    // Rounds up: 41 issues at 20 per page give (41 + 19) / 20 = 3 pages. No issues still count as
    // one page. The size is a divisor and must be above 0.
    const qint64 pages = qMax<qint64>(1, (total + q.size - 1) / q.size);

    QVariantList pageValues = values;
    // Pages count from 1, so page 3 of size 20 skips 40 issues. These two values come last because
    // LIMIT and OFFSET end the statement. The cast makes the product 64 bits wide.
    pageValues << q.size << qint64(q.page - 1) * q.size;
    // id breaks ties between equal dates; without it, an issue could show up on two pages or on
    // none. A page beyond the last gives an empty list.
    QSqlQuery headers = run(db(),
        QStringLiteral("SELECT %1 FROM issues WHERE %2 ORDER BY %3 LIMIT ? OFFSET ?")
            .arg(issueColumns.join(u','), where,
                q.posted ? QStringLiteral("transdate DESC, id DESC")
                         : QStringLiteral("transdate, id")),
        pageValues);
    QJsonArray data;
    QList<qint64> ids;
    QHash<qint64, int> positionById;
    while (headers.next()) {
        QJsonObject header = rowObject(headers, issueColumns);
        header.insert(QStringLiteral("confirm"), QJsonValue::Null);
        // The MD5 is taken over the id's decimal digits as text, not over its binary value.
        header.insert(QStringLiteral("hashed_id"),
            QString::fromLatin1(QCryptographicHash::hash(
                QByteArray::number(headers.value("id").toLongLong()), QCryptographicHash::Md5)
                                    .toHex()));
        header.insert(QStringLiteral("isSelected"), false);
        // Set in advance so that an issue without rows still carries an empty array.
        header.insert(QStringLiteral("issue_row"), QJsonArray());
        // The array's size before the append is the index this header is about to get.
        positionById.insert(headers.value("id").toLongLong(), int(data.size()));
        ids << headers.value("id").toLongLong();
        data.append(header);
    }
    if (!ids.isEmpty()) {
        // One question mark per issue, so three ids give IN (?,?,?). SQLite limits the parameters
        // of a statement, so the page size also bounds this query.
        QStringList marks(ids.size(), QStringLiteral("?"));
        QVariantList idValues;
        for (qint64 id : ids)
            idValues << id;
        QSqlQuery rows = run(db(),
            QStringLiteral("SELECT %1 FROM issue_rows WHERE doc_id IN (%2) ORDER BY id")
                .arg(rowColumns.join(u','), marks.join(u',')),
            idValues);
        // Rows arrive in id order and keep it within their issue. The hash itself has no order,
        // which does no harm, as each group finds its header through positionById.
        QHash<qint64, QJsonArray> rowsByIssue;
        while (rows.next())
            rowsByIssue[rows.value("doc_id").toLongLong()].append(rowObject(rows, rowColumns));
        for (auto it = rowsByIssue.cbegin(); it != rowsByIssue.cend(); ++it) {
            // toObject() returns a copy, so the changed header has to be written back into the
            // array.
            QJsonObject header = data[positionById[it.key()]].toObject();
            header.insert(QStringLiteral("issue_row"), it.value());
            data[positionById[it.key()]] = header;
        }
    }
    // next_page is null on the last page and beyond it, which tells the client to stop.
    QJsonObject pagination {
        {QStringLiteral("next_page"), q.page < pages ? QJsonValue(q.page + 1) : QJsonValue::Null},
        {QStringLiteral("per_page"), q.size},
        {QStringLiteral("total"), total},
        {QStringLiteral("pages"), pages},
        {QStringLiteral("current_page"), q.page},
    };
    return {{QStringLiteral("data"), data}, {QStringLiteral("pagination"), pagination}};
}

// All or nothing: if one issue is missing or already has a number, none of the others is changed.
// The returned text is meant for the user.
QString DemoStore::recordSapNumber(
    const QList<qint64> &requestedIds, qint64 sapNumber, qint64 userId)
{
    if (requestedIds.isEmpty())
        throw Refusal(400, QStringLiteral("Select at least one goods issue."));
    if (sapNumber < 1)
        throw Refusal(400, QStringLiteral("The SAP number must be a whole number above 0."));
    // An id named twice is one goods issue: recorded once.
    QList<qint64> ids;
    // The set spots repeats while the list keeps the order of the request. Ids 7, 7, 9 become 7,
    // 9; otherwise the second 7 would find the number just written and refuse the whole request.
    QSet<qint64> seen;
    for (qint64 id : requestedIds)
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    QSqlDatabase database = db();
    database.transaction();
    try {
        for (qint64 id : ids) {
            // Read inside the transaction, right before the update, so the check sees what this
            // request has already written.
            QSqlQuery issue = run(database,
                QStringLiteral("SELECT sap_number, reference FROM issues WHERE id = ?"), {id});
            if (!issue.next())
                throw Refusal(400, QStringLiteral("Goods issue %1 does not exist.").arg(id));
            // A recorded number is never overwritten here, and the message names the existing one.
            if (!issue.value(0).isNull())
                throw Refusal(400,
                    QStringLiteral("Goods issue %1 (%2) already has SAP number %3.")
                        .arg(id)
                        .arg(issue.value(1).toString())
                        .arg(issue.value(0).toLongLong()));
            run(database,
                QStringLiteral("UPDATE issues SET sap_number = ?, updated_by = ?, date_updated = ? "
                               "WHERE id = ?"),
                {sapNumber, userId, isoUtc(QDateTime::currentDateTimeUtc()), id});
        }
    } catch (...) {
        database.rollback();
        // Rethrown unchanged, so the status and message of the Refusal reach the caller.
        throw;
    }
    database.commit();
    // The count is that of distinct issues, and the last argument makes the plural: 1 goods issue,
    // 2 goods issues.
    return QStringLiteral("SAP number %1 recorded on %2 goods issue%3.")
        .arg(sapNumber)
        .arg(ids.size())
        .arg(ids.size() == 1 ? QString() : QStringLiteral("s"));
}

// An empty search lists each branch. Otherwise the text may occur anywhere in the code or name, in
// either case: OUT finds NORTH, through its name North Outlet, and SOUTH.
QJsonArray DemoStore::branches(const QString &search)
{
    QString sql
        = QStringLiteral("SELECT id, code, name, series_code, pricelist_code FROM branches");
    QVariantList values;
    if (!search.isEmpty()) {
        QString pattern = search.toLower();
        // Escapes LIKE's wildcards so that they match literally: 5%_a becomes 5\%\_a. The
        // backslash goes first, or the ones added for % and _ would be doubled in turn.
        pattern.replace(u'\\', QStringLiteral("\\\\"))
            .replace(u'%', QStringLiteral("\\%"))
            .replace(u'_', QStringLiteral("\\_"));
        pattern = u'%' + pattern + u'%';
        sql += QStringLiteral(
            " WHERE lower(code) LIKE ? ESCAPE '\\' OR lower(name) LIKE ? ESCAPE '\\'");
        // Added twice, once for the code and once for the name, as each question mark takes its
        // own value.
        values << pattern << pattern;
    }
    QSqlQuery query = run(db(), sql + QStringLiteral(" ORDER BY code"), values);
    QJsonArray list;
    while (query.next())
        list.append(rowObject(query, {"id", "code", "name", "series_code", "pricelist_code"}));
    return list;
}

QJsonArray DemoStore::units()
{
    QSqlQuery query
        = run(db(), QStringLiteral("SELECT id, code, description FROM uoms ORDER BY code"));
    QJsonArray list;
    while (query.next())
        list.append(rowObject(query, {"id", "code", "description"}));
    return list;
}

// Lists the whole catalogue in one answer, without paging. An item with no price comes out as
// null, not 0.
QJsonArray DemoStore::products()
{
    QSqlQuery query = run(db(),
        QStringLiteral("SELECT id, item_code, item_name, uom, item_group, price, uom_group "
                       "FROM items ORDER BY item_code"));
    QJsonArray list;
    while (query.next())
        list.append(rowObject(
            query, {"id", "item_code", "item_name", "uom", "item_group", "price", "uom_group"}));
    return list;
}

// Reads bills and rows with one query each and joins them in memory, so the number of queries does
// not grow with the number of bills.
QJsonArray DemoStore::billsOfMaterials()
{
    QSqlQuery boms
        = run(db(), QStringLiteral("SELECT %1 FROM boms ORDER BY id").arg(bomColumns.join(u',')));
    QSqlQuery rows = run(db(),
        QStringLiteral("SELECT id, bom_id, item_code, quantity, uom FROM bom_rows ORDER BY id"));
    QHash<qint64, QJsonArray> rowsByBom;
    while (rows.next()) {
        QJsonObject row = rowObject(rows, {"id", "bom_id", "item_code", "quantity", "uom"});
        // Not a column: it is the flag saveBillOfMaterials() reads, so a client can set it on a
        // row and send the row back.
        row.insert(QStringLiteral("isRemoved"), false);
        rowsByBom[rows.value("bom_id").toLongLong()].append(row);
    }
    QJsonArray list;
    while (boms.next()) {
        QJsonObject bom = rowObject(boms, bomColumns);
        // value() gives an empty array for a bill without rows, so the key is present in any case.
        bom.insert(QStringLiteral("rows"), rowsByBom.value(boms.value("id").toLongLong()));
        list.append(bom);
    }
    return list;
}

namespace {

// A missing key, a value that is not a string and an empty string get the same refusal; text of
// spaces alone passes. The last parameter opens the message, as in: Row 2: "uom" is required.
QString requiredText(const QJsonObject &object, const QString &key, const QString &what)
{
    const QJsonValue value = object.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw Refusal(400, QStringLiteral("%1: \"%2\" is required.").arg(what, key));
    return value.toString();
}

// Zero is accepted. A number sent as a string, such as "5", counts as missing.
double requiredQuantity(const QJsonObject &object, const QString &key, const QString &what)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        throw Refusal(400, QStringLiteral("%1: \"%2\" is required.").arg(what, key));
    if (value.toDouble() < 0)
        throw Refusal(400, QStringLiteral("%1: \"%2\" must not be negative.").arg(what, key));
    return value.toDouble();
}

// Absent or null becomes a null variant of type double, stored as SQL NULL, which keeps "not
// given" apart from 0.
QVariant optionalNumber(const QJsonObject &object, const QString &key, const QString &what)
{
    const QJsonValue value = object.value(key);
    if (value.isNull() || value.isUndefined())
        return QVariant(QMetaType(QMetaType::Double));
    if (!value.isDouble() || value.toDouble() < 0)
        throw Refusal(
            400, QStringLiteral("%1: \"%2\" must be a number of at least 0.").arg(what, key));
    return value.toDouble();
}

} // namespace

// Creates a bill when no id is given and otherwise updates that one. The rows are treated as
// changes, not as the full list: a stored row the body does not mention stays as it is.
QString DemoStore::saveBillOfMaterials(const QJsonObject &body, std::optional<qint64> id)
{
    // toObject() gives an empty object for anything else, so the type check that follows is what
    // tells a wrong header from an empty one.
    const QJsonObject header = body.value(QStringLiteral("header")).toObject();
    if (!body.value(QStringLiteral("header")).isObject()
        || !body.value(QStringLiteral("rows")).isArray())
        throw Refusal(
            400, QStringLiteral("The body needs a \"header\" object and a \"rows\" array."));
    const QString what = QStringLiteral("Bill of materials");
    const QString itemCode = requiredText(header, QStringLiteral("item_code"), what);
    const double quantity = requiredQuantity(header, QStringLiteral("quantity"), what);
    const QString uom = requiredText(header, QStringLiteral("uom"), what);
    // Uses the store's one connection, so it can be called both before the transaction and within
    // it.
    auto itemExists = [this](const QString &code) {
        QSqlQuery found
            = run(db(), QStringLiteral("SELECT 1 FROM items WHERE item_code = ?"), {code});
        return found.next();
    };
    if (!itemExists(itemCode))
        throw Refusal(400, QStringLiteral("Unknown item \"%1\".").arg(itemCode));

    QSqlDatabase database = db();
    database.transaction();
    try {
        // The order fits the placeholders of the UPDATE and the INSERT alike, so a change to one
        // statement means changing all three. optionalNumber() can refuse here, which the catch
        // below turns into a rollback.
        const QVariantList headerValues {itemCode, quantity, uom,
            header.value(QStringLiteral("premix_code")).toString(),
            optionalNumber(header, QStringLiteral("base_weight"), what),
            header.value(QStringLiteral("base_uom")).toString(),
            optionalNumber(header, QStringLiteral("tdw"), what),
            optionalNumber(header, QStringLiteral("dw_pc_unbake"), what),
            optionalNumber(header, QStringLiteral("dw_pc_baked"), what)};
        qint64 bomId = 0;
        if (id) {
            QSqlQuery existing
                = run(database, QStringLiteral("SELECT 1 FROM boms WHERE id = ?"), {*id});
            // Needed because an UPDATE that matches no row is not an error in SQL, and the new
            // rows would then have no bill to belong to.
            if (!existing.next())
                throw Refusal(404, QStringLiteral("Bill of materials %1 does not exist.").arg(*id));
            QVariantList values = headerValues;
            // Goes last, for the WHERE clause. The remarks column is not in the statement, so an
            // update keeps the existing remark.
            values << *id;
            run(database,
                QStringLiteral(
                    "UPDATE boms SET item_code = ?, quantity = ?, uom = ?, premix_code = ?, "
                    "base_weight = ?, base_uom = ?, tdw = ?, dw_pc_unbake = ?, dw_pc_baked = ? "
                    "WHERE id = ?"),
                values);
            bomId = *id;
        } else {
            bomId = run(database,
                QStringLiteral(
                    "INSERT INTO boms (item_code, quantity, uom, premix_code, base_weight, "
                    "base_uom, tdw, dw_pc_unbake, dw_pc_baked) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                headerValues)
                        .lastInsertId()
                        .toLongLong();
        }
        const QJsonArray rows = body.value(QStringLiteral("rows")).toArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // An element that is not an object becomes an empty one and is then refused for its
            // missing item_code. Messages count rows from 1.
            const QJsonObject row = rows[i].toObject();
            const QString rowWhat = QStringLiteral("Row %1").arg(i + 1);
            const QJsonValue rowId = row.value(QStringLiteral("id"));
            // Handled before the checks, so a row can be removed even if its fields are
            // incomplete. Without a numeric id it was never stored, and skipping it is enough.
            if (row.value(QStringLiteral("isRemoved")).toBool()) {
                if (rowId.isDouble())
                    run(database,
                        QStringLiteral("DELETE FROM bom_rows WHERE id = ? AND bom_id = ?"),
                        {rowId.toInteger(), bomId});
                continue;
            }
            const QString rowItem = requiredText(row, QStringLiteral("item_code"), rowWhat);
            if (!itemExists(rowItem))
                throw Refusal(
                    400, QStringLiteral("%1: unknown item \"%2\".").arg(rowWhat, rowItem));
            const double rowQuantity = requiredQuantity(row, QStringLiteral("quantity"), rowWhat);
            const QString rowUom = requiredText(row, QStringLiteral("uom"), rowWhat);
            // A numeric id means the row exists and is changed; otherwise it is new. The bom_id in
            // the condition keeps an id from another bill from altering that bill's row.
            if (rowId.isDouble())
                run(database,
                    QStringLiteral("UPDATE bom_rows SET item_code = ?, quantity = ?, uom = ? "
                                   "WHERE id = ? AND bom_id = ?"),
                    {rowItem, rowQuantity, rowUom, rowId.toInteger(), bomId});
            else
                run(database,
                    QStringLiteral("INSERT INTO bom_rows (bom_id, item_code, quantity, uom) VALUES "
                                   "(?, ?, ?, ?)"),
                    {bomId, rowItem, rowQuantity, rowUom});
        }
    } catch (...) {
        // Undoes the header too, so a fault in the last row leaves no half-saved bill.
        database.rollback();
        throw;
    }
    database.commit();
    // An update is reported by the bill's id, a creation by its item code; the new id is not part
    // of the message.
    return id ? QStringLiteral("Bill of materials %1 updated.").arg(*id)
              : QStringLiteral("Bill of materials for %1 created.").arg(itemCode);
}
