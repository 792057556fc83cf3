// Benchmarks of the hot paths, each beside the reference it is judged against.
#include "app/heap_tuning.h"
#include "core/json/json_reader.h"
#include "features/goods_issue/data/for_sap_selection.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "features/goods_issue/presentation/goods_issue_grid.h"
#include "ui/grid/multi_column_sort_proxy.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <simdjson.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A deterministic page of `issues` goods issues with `rows` rows each (about 2 MB for 1000).
QByteArray makePage(int issues, int rows)
{
    QByteArray json = "{\"data\":[";
    for (int i = 1; i <= issues; ++i) {
        if (i > 1)
            json += ',';
        // The fields follow from i alone. For i = 1 the month is 1 + 1 % 12 = 2, the day 1 + 7 %
        // 28 = 8 and the hour 1, which gives "2024-02-08T01:15:00" and reference PO-50001. The day
        // stays within 1 to 28, so the date exists in February too, and rightJustified keeps two
        // digits in each part.
        json += "{\"id\":" + QByteArray::number(i)
            + ",\"series\":1,\"objtype\":60,\"seriescode\":\"GI-MAIN\","
              "\"transnumber\":"
            + QByteArray::number(1000 + i) + ",\"transdate\":\"2024-"
            + QByteArray::number(1 + i % 12).rightJustified(2, '0') + "-"
            + QByteArray::number(1 + (i * 7) % 28).rightJustified(2, '0') + "T"
            + QByteArray::number(i % 24).rightJustified(2, '0') + ":15:00\",\"reference\":\"PO-"
            + QByteArray::number(50000 + i)
            + "\",\"docstatus\":\"O\",\"prod_order_id\":" + QByteArray::number(9000 + i)
            + ",\"sap_number\":null,\"remarks\":\"Night shift batch " + QByteArray::number(i % 17)
            + "\",\"created_by\":1,\"updated_by\":null,\"canceled_by\":null,\"date_created\":"
              "\"2024-03-07T14:05:09.123Z\",\"date_canceled\":null,\"date_updated\":null,"
              "\"confirmed_by\":2,"
              "\"date_confirmed\":\"2024-03-08T08:00:00Z\",\"confirm\":true,\"hashed_id\":"
              "\"a1b2c3d4e5f6a7b8c9d0\","
              "\"issue_row\":[";
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                json += ',';
            // For i = 1, r = 0 this is row id 100, item RM-31, quantity 0.25 * 2 = 0.5 and
            // warehouse W-0. Row ids stay distinct across issues only up to 100 rows per issue,
            // since i * 100 + r would then run into the next issue's range. Quantities are
            // quarters from 0.25 to 20, exact as doubles and short as text.
            json += "{\"id\":" + QByteArray::number(i * 100 + r)
                + ",\"doc_id\":" + QByteArray::number(i) + ",\"item_code\":\"RM-"
                + QByteArray::number((i * 31 + r * 7) % 400) + "\",\"quantity\":"
                + QByteArray::number(0.25 * (1 + (i + r) % 80)) + ",\"whsecode\":\"W-"
                + QByteArray::number(r % 4) + "\",\"uom\":\"KG\",\"inv_qty\":"
                + QByteArray::number(0.25 * (1 + (i + r) % 80)) + ",\"inv_uom\":\"KG\"}";
        }
        json += "]}";
    }
    // Fixed text, whatever `issues` is: 25 pages of 1000 make the total of 25000, so the figures
    // fit a page of 1000 issues.
    json += "],\"pagination\":{\"next_page\":2,\"per_page\":1000,\"total\":25000,\"pages\":25,"
            "\"current_page\":1}}";
    return json;
}

// The page as the HTTP client holds it: with room for the reader's padding.
const QByteArray &page()
{
    // Built once, on the first call, and shared from then on. The benchmarks fetch it before their
    // timed loops, so making the text never counts as load time.
    static const QByteArray bytes = [] {
        QByteArray text = makePage(1000, 10);
        // Reserving changes the capacity and not the size: simdjson may read up to
        // SIMDJSON_PADDING bytes past the end of the text, and those bytes have to belong to the
        // allocation.
        text.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        return text;
    }();
    return bytes;
}

// Makes `count` issues whose rows cycle through `distinctLines` different lines. `line` runs on
// from one issue to the next, so 10,000 issues of 10 rows over 5,000 lines give 100,000 rows in
// which each line occurs 20 times. `distinctLines` must not be zero, as it is a divisor.
QList<GoodsIssueHeaderModel> issuesWithRows(int count, int rowsEach, int distinctLines)
{
    QList<GoodsIssueHeaderModel> headers;
    headers.reserve(count);
    int line = 0;
    for (int i = 0; i < count; ++i) {
        GoodsIssueHeaderModel header;
        // Ids count from 1 in list order. The selection benchmarks rely on this: cutting the first
        // 1000 issues off a longer list leaves ids from 1001 on, none of them on a page made of
        // ids 1 to 1000.
        header.id = i + 1;
        // Dates lie 7919 seconds apart until the remainder wraps, first at i = 3983, where the
        // offset falls back to 5,377. The sum of seconds still fits an int; the widening to qint64
        // has to come before the multiplication by a million, which would overflow one.
        header.transdate = DateTime::fromMicrosecondsSinceEpoch(
            qint64(1704067200 + (i * 7919) % 31536000) * 1000000, true);
        header.reference = QStringLiteral("PO-%1").arg(i);
        QList<GoodsIssueRowModel> rows;
        rows.reserve(rowsEach);
        for (int r = 0; r < rowsEach; ++r, ++line) {
            // The remainder and the quotient together identify l, so different lines never share
            // both item and warehouse: l = 4321 becomes RM-321 in W-4 with quantity 0.25 * (1 + 1)
            // = 0.5. A line has the same quantity wherever it recurs.
            const int l = line % distinctLines;
            GoodsIssueRowModel row;
            row.itemCode = "RM-" + std::to_string(l % 1000);
            row.whsecode = "W-" + std::to_string(l / 1000);
            row.uom = "KG";
            row.quantity = 0.25 * (1 + l % 40);
            rows.append(row);
        }
        header.setIssueRow(std::move(rows));
        headers.append(header);
    }
    return headers;
}

// 1. Page load: bytes to the grid's rows, as the tab does for a new list state.
void BM_PageLoad(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        // Made anew in each iteration, so every round reads from the raw bytes and reuses nothing
        // from the round before.
        JsonText text(bytes);
        const PaginatedResultGoodsIssue result
            = text.read([](JsonValue root) { return PaginatedResultGoodsIssue::fromJson(root); },
                PaginatedResultGoodsIssue::issueList);
        GoodsIssueDataSource source(result.data, {});
        benchmark::DoNotOptimize(source.rowCount());
    }
    // Turns the time into bytes per second. The two references below report the same figure over
    // the same bytes, so the three can be compared directly.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond);

// The cost of the JSON syntax alone: simdjson builds its tree, but no records or grid rows are
// made from it. The parser is created inside the loop, so allocating its buffers is part of the
// time.
void BM_PageLoad_Reference_BareParse(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        simdjson::dom::parser parser;
        // The last argument lets simdjson copy the text into a padded buffer of its own, so this
        // call does not depend on the spare capacity that page() reserves.
        auto document = parser.parse(bytes.constData(), size_t(bytes.size()), true);
        benchmark::DoNotOptimize(document.value());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PageLoad_Reference_BareParse)->Unit(benchmark::kMillisecond);

// The same page into the same records the way most Qt clients read JSON: a
// QJsonDocument built whole, then walked.
std::optional<qint64> intAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    // A missing key gives an undefined value, which like null is not a number, so both become
    // nullopt. A number with a fraction is still a double here, and toInteger() turns it into its
    // default, 0.
    return value.isDouble() ? std::optional(value.toInteger()) : std::nullopt;
}

std::optional<double> doubleAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<QString> textAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

Utf8Code codeAt(const QJsonObject &object, QLatin1StringView key)
{
    // There is no optional here: a missing key, null or a value of another type leaves the code as
    // default-constructed.
    Utf8Code code;
    const QJsonValue value = object.value(key);
    if (value.isString())
        code.assign(value.toString().toStdString());
    return code;
}

std::optional<DateTime> dateAt(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? DateTime::parseIso8601(value.toString()) : std::nullopt;
}

// Walks the tree into the records that PaginatedResultGoodsIssue::fromJson makes. Text that does
// not parse yields an empty object, hence no issues and zero totals, not an error. main compares
// the result with the client's own reading before any benchmark runs, so a field filled
// differently here stops the program.
PaginatedResultGoodsIssue readWithQJsonDocument(const QByteArray &bytes)
{
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    PaginatedResultGoodsIssue page;
    const QJsonArray issues = root.value(QLatin1StringView("data")).toArray();
    page.data.reserve(issues.size());
    for (const QJsonValue &issueValue : issues) {
        const QJsonObject issue = issueValue.toObject();
        GoodsIssueHeaderModel header;
        header.id = intAt(issue, QLatin1StringView("id"));
        header.series = intAt(issue, QLatin1StringView("series"));
        header.objtype = intAt(issue, QLatin1StringView("objtype"));
        header.seriescode = textAt(issue, QLatin1StringView("seriescode"));
        header.transnumber = intAt(issue, QLatin1StringView("transnumber"));
        header.transdate = dateAt(issue, QLatin1StringView("transdate"));
        header.reference = textAt(issue, QLatin1StringView("reference"));
        header.docstatus = textAt(issue, QLatin1StringView("docstatus"));
        header.prodOrderId = intAt(issue, QLatin1StringView("prod_order_id"));
        header.sapNumber = intAt(issue, QLatin1StringView("sap_number"));
        header.remarks = textAt(issue, QLatin1StringView("remarks"));
        header.createdBy = intAt(issue, QLatin1StringView("created_by"));
        header.updatedBy = intAt(issue, QLatin1StringView("updated_by"));
        header.canceledBy = intAt(issue, QLatin1StringView("canceled_by"));
        header.dateCreated = dateAt(issue, QLatin1StringView("date_created"));
        header.dateCanceled = dateAt(issue, QLatin1StringView("date_canceled"));
        header.dateUpdated = dateAt(issue, QLatin1StringView("date_updated"));
        header.confirmedBy = intAt(issue, QLatin1StringView("confirmed_by"));
        header.dateConfirmed = dateAt(issue, QLatin1StringView("date_confirmed"));
        const QJsonValue confirm = issue.value(QLatin1StringView("confirm"));
        // Only a real boolean is stored; null or a missing key leaves the field at its initial
        // value.
        if (confirm.isBool())
            header.confirm = confirm.toBool();
        header.hashedId = textAt(issue, QLatin1StringView("hashed_id"));
        const QJsonArray rowValues = issue.value(QLatin1StringView("issue_row")).toArray();
        QList<GoodsIssueRowModel> rows;
        rows.reserve(rowValues.size());
        for (const QJsonValue &rowValue : rowValues) {
            const QJsonObject object = rowValue.toObject();
            GoodsIssueRowModel row;
            row.id = intAt(object, QLatin1StringView("id"));
            row.docId = intAt(object, QLatin1StringView("doc_id"));
            row.itemCode = codeAt(object, QLatin1StringView("item_code"));
            row.quantity = doubleAt(object, QLatin1StringView("quantity"));
            row.whsecode = codeAt(object, QLatin1StringView("whsecode"));
            row.uom = codeAt(object, QLatin1StringView("uom"));
            row.invQty = doubleAt(object, QLatin1StringView("inv_qty"));
            row.invUom = codeAt(object, QLatin1StringView("inv_uom"));
            rows.append(std::move(row));
        }
        header.setIssueRow(std::move(rows));
        page.data.append(std::move(header));
    }
    const QJsonObject pagination = root.value(QLatin1StringView("pagination")).toObject();
    // The values are given by position, so their order has to follow the members of
    // PaginationModel. The first two may stay empty, while the last three fall back to 0.
    page.pagination = PaginationModel {intAt(pagination, QLatin1StringView("next_page")),
        intAt(pagination, QLatin1StringView("per_page")),
        intAt(pagination, QLatin1StringView("total")).value_or(0),
        intAt(pagination, QLatin1StringView("pages")).value_or(0),
        intAt(pagination, QLatin1StringView("current_page")).value_or(0)};
    return page;
}

void BM_PageLoad_Reference_QJsonDocument(benchmark::State &state)
{
    const QByteArray &bytes = page();
    for (auto _ : state) {
        const PaginatedResultGoodsIssue result = readWithQJsonDocument(bytes);
        // The same grid source as in BM_PageLoad, so the two differ only in how the JSON becomes
        // records.
        GoodsIssueDataSource source(result.data, {});
        benchmark::DoNotOptimize(source.rowCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PageLoad_Reference_QJsonDocument)->Unit(benchmark::kMillisecond);

// 2. Sums: 100,000 selected rows over 5,000 lines, plus the clipboard text.
void BM_Sums(benchmark::State &state)
{
    // Prepared outside the loop, so only summing and writing the text are timed. The other sums
    // benchmarks use the same arguments and so work on equal rows.
    const auto selected = issuesWithRows(10000, 10, 5000);
    for (auto _ : state) {
        const auto lines = ForSapSelection::sumSelectedRows(selected);
        const QString text = ForSapSelection::clipboardText(lines);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_Sums)->Unit(benchmark::kMillisecond);

// Visits every row without grouping anything. It takes the lengths of the texts but not their
// characters; BM_Sums_Bound_ReadEveryText goes through those as well.
void BM_Sums_Reference_ReadEveryRow(benchmark::State &state)
{
    const auto selected = issuesWithRows(10000, 10, 5000);
    for (auto _ : state) {
        double total = 0;
        qsizetype characters = 0;
        for (const GoodsIssueHeaderModel &header : selected)
            for (const GoodsIssueRowModel &row : header.issueRow()) {
                total += row.quantity.value_or(0);
                characters += row.itemCode.view().size() + row.whsecode.view().size()
                    + row.uom.view().size();
            }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_Sums_Reference_ReadEveryRow)->Unit(benchmark::kMillisecond);

// What a plain program would write: the rows grouped by item, warehouse and
// unit in a hash map of the texts, doubles summed, lines in first-seen order,
// and the same clipboard text.
void BM_Sums_Reference_HashMap(benchmark::State &state)
{
    const auto selected = issuesWithRows(10000, 10, 5000);
    struct Line
    {
        // The unit is part of the grouping key but is not kept here, so rows that differ only in
        // unit would give two lines with the same item and warehouse. In this data the unit is the
        // same throughout.
        std::string item, warehouse;
        double quantity = 0;
    };
    for (auto _ : state) {
        std::unordered_map<std::string, size_t> index;
        std::vector<Line> lines;
        // Declared outside the loops over the rows so that its buffer is reused and building a key
        // seldom allocates.
        std::string key;
        for (const GoodsIssueHeaderModel &header : selected)
            for (const GoodsIssueRowModel &row : header.issueRow()) {
                key.assign(row.itemCode.view());
                // The tab keeps the parts apart: without it "A" + "BC" and "AB" + "C" would make
                // one key. This holds as long as the texts contain no tab.
                key += '\t';
                key += row.whsecode.view();
                key += '\t';
                key += row.uom.view();
                // For a new key the stored value is the position the next line will take; for a
                // known key the map is unchanged and `found` gives the earlier position. Row 0
                // stores 0, and row 5000, which has the same texts, finds 0 again. The line must
                // therefore be appended straight after a successful insertion, or the positions no
                // longer match.
                const auto [found, added] = index.try_emplace(key, lines.size());
                if (added)
                    lines.push_back(
                        {std::string(row.itemCode.view()), std::string(row.whsecode.view()), 0});
                lines[found->second].quantity += row.quantity.value_or(0);
            }
        QString text;
        for (const Line &line : lines) {
            if (!text.isEmpty())
                text += u'\n';
            text += QString::fromStdString(line.item) + u'\t' + QString::number(line.quantity)
                + u'\t' + QString::fromStdString(line.warehouse);
        }
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_Sums_Reference_HashMap)->Unit(benchmark::kMillisecond);

// Not a target: what any grouping by the texts must at least do, reading
// every character of the three texts of every row.
void BM_Sums_Bound_ReadEveryText(benchmark::State &state)
{
    const auto selected = issuesWithRows(10000, 10, 5000);
    for (auto _ : state) {
        double total = 0;
        // A sum of byte values, not a count: adding the value forces each character to be read.
        // The cast to unsigned char keeps bytes above 127 from being added as negative numbers.
        quint64 characters = 0;
        for (const GoodsIssueHeaderModel &header : selected)
            for (const GoodsIssueRowModel &row : header.issueRow()) {
                total += row.quantity.value_or(0);
                // Pointers, because a braced list of the codes themselves would copy all three for
                // each row.
                for (const Utf8Code *text : {&row.itemCode, &row.whsecode, &row.uom})
                    for (char c : text->view())
                        characters += static_cast<unsigned char>(c);
            }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_Sums_Bound_ReadEveryText)->Unit(benchmark::kMillisecond);

// 3. Select All on a 1000-issue page with 10,000 issues selected elsewhere.
void BM_SelectAll_Tick(benchmark::State &state)
{
    // The selection holds ids 1001 to 11000 and the page ids 1 to 1000, so no issue of the page is
    // selected yet and the comparison below starts from an unticked page.
    const auto selected = issuesWithRows(11000, 1, 5000).mid(1000);
    const auto pageHeaders = issuesWithRows(1000, 1, 5000);
    for (auto _ : state) {
        const auto shown = ForSapSelection::areListsEqual(pageHeaders, selected);
        const auto copies = ForSapSelection::withSelection(pageHeaders, true);
        // The result goes into a new list and `selected` stays as it was, so each iteration adds
        // the page to the same 10,000 issues.
        const auto next = ForSapSelection::addPage(selected, copies);
        benchmark::DoNotOptimize(shown);
        benchmark::DoNotOptimize(next.size());
    }
}
BENCHMARK(BM_SelectAll_Tick)->Unit(benchmark::kMillisecond);

void BM_SelectAll_Untick(benchmark::State &state)
{
    const auto pageHeaders = ForSapSelection::withSelection(issuesWithRows(1000, 1, 5000), true);
    // The reverse starting point: the page's 1000 issues are already in the selection, after
    // 10,000 others whose ids do not overlap with them.
    const auto selected
        = ForSapSelection::addPage(issuesWithRows(11000, 1, 5000).mid(1000), pageHeaders);
    for (auto _ : state) {
        const auto shown = ForSapSelection::areListsEqual(pageHeaders, selected);
        const auto next = ForSapSelection::removePage(selected, pageHeaders);
        const auto cleared = ForSapSelection::withSelection(pageHeaders, false);
        benchmark::DoNotOptimize(shown);
        // One sum of both sizes keeps both results in use, so the compiler cannot drop either
        // call.
        benchmark::DoNotOptimize(next.size() + cleared.size());
    }
}
BENCHMARK(BM_SelectAll_Untick)->Unit(benchmark::kMillisecond);

// 4. Grid: the table model for 1000 issues, and sorting it by transaction date.
void BM_GridBuild(benchmark::State &state)
{
    const auto headers = issuesWithRows(1000, 10, 5000);
    // Ticks are looked up by id in the selection's index, as the tab does.
    QSet<qint64> selectedIds;
    // These ids run from 1 to 10000 and so include all 1000 on the page: each lookup by a page id
    // finds its entry. Dereferencing the id relies on issuesWithRows setting it for every issue.
    for (const GoodsIssueHeaderModel &header : issuesWithRows(10000, 1, 5000))
        selectedIds.insert(*header.id);
    GoodsIssueDataSource::Hooks hooks;
    // Captures the set by reference, so the set has to outlive the hooks and every source made
    // with them; it is declared first and destroyed last.
    hooks.isSelected = [&selectedIds](qint64 id) { return selectedIds.contains(id); };
    for (auto _ : state) {
        GoodsIssueDataSource source(headers, hooks);
        // Asking for the check state row by row puts the ticks into the measured time, not just
        // the construction of the model.
        for (int row = 0; row < source.rowCount(); ++row)
            benchmark::DoNotOptimize(source.index(row, 0).data(Qt::CheckStateRole));
    }
}
BENCHMARK(BM_GridBuild)->Unit(benchmark::kMillisecond);

void BM_GridSortByDate(benchmark::State &state)
{
    const auto headers = issuesWithRows(1000, 10, 5000);
    GoodsIssueDataSource source(headers, {});
    for (auto _ : state) {
        // A new proxy in each iteration, so no round starts from an order that an earlier one left
        // behind. Attaching it to the model is therefore timed along with the sort, while building
        // the source is not.
        MultiColumnSortProxy proxy;
        proxy.setSourceModel(&source);
        proxy.sort(GoodsIssueDataSource::transdateColumn, Qt::AscendingOrder);
        benchmark::DoNotOptimize(proxy.index(0, 0));
    }
}
BENCHMARK(BM_GridSortByDate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    keepFreedMemoryForReuse(); // as the client does
    // Has to be set before the QApplication is constructed, because Qt chooses its platform plugin
    // there. The offscreen platform needs no display, and a value already in the environment is
    // overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Writes the generated page to the named file and ends without running benchmarks. The status
    // is 0 only if all bytes were accepted. Without a file name argv[2] is null, the name is
    // empty, opening fails and the status is 1. The file can serve as the PAGE.json of
    // page_on_screen, which waits for at least 1000 rows.
    if (argc > 1 && QByteArray(argv[1]) == "--write-page") {
        QFile out(QString::fromLocal8Bit(argv[2]));
        return out.open(QIODevice::WriteOnly) && out.write(page()) == page().size() ? 0 : 1;
    }
    // The references read the same records, or the comparison says nothing.
    const PaginatedResultGoodsIssue ours = JsonText(page()).read(
        [](JsonValue root) { return PaginatedResultGoodsIssue::fromJson(root); });
    // Checked before the benchmark options are read, so it runs whichever benchmarks are chosen.
    if (readWithQJsonDocument(page()) != ours) {
        std::fprintf(stderr, "the QJsonDocument reference reads other records than the client\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
