/*
 * Checks how goods issue JSON is read into models and written back, and in which words a bad
 * answer fails. Single objects go through JsonFixture and fromJson; whole answers go through
 * HttpResponse::readJson, given the reader alone or also the page's list and a JsonSlicing. The
 * rule behind the larger tests is that each way of reading yields the same page or the same error
 * as reading the text whole. Most tests are driven by data: a function ending in _data fills the
 * rows, and its namesake runs once for each.
 */
#include "core/json/json_read_error.h"
#include "data/http/http_response.h"
#include "features/goods_issue/data/goods_issue_models.h"
#include "json_fixture.h"
#include "test_main.h"

#include <QtTest>
#include <bit>

namespace {

// The sample mixes the forms a value may take: times with no zone, with Z, with an offset and as a
// bare date, whole numbers in real fields, nulls, and a second row without inv_uom. The round trip
// test spells out the text written from it, so a change here has to be made there too.
const QByteArray fullHeader = R"({"id": 41, "series": 3, "objtype": 60, "seriescode": "GI-MAIN",
    "transnumber": 1001, "transdate": "2024-03-07T14:05:00", "reference": "PO-77",
    "docstatus": "C", "prod_order_id": 9, "sap_number": null, "remarks": "night shift",
    "created_by": 1, "updated_by": 2, "canceled_by": null,
    "date_created": "2024-03-07T14:05:00.123456Z", "date_canceled": null,
    "date_updated": "2024-03-08T08:00:00+08:00", "confirmed_by": 5,
    "date_confirmed": "2024-03-07", "confirm": true, "hashed_id": "abc",
    "issue_row": [
        {"id": 1, "doc_id": 41, "item_code": "FLOUR", "quantity": 10, "whsecode": "W1",
         "uom": "KG", "inv_qty": 10.5, "inv_uom": "KG"},
        {"id": 2, "doc_id": 41, "item_code": "SUGAR", "quantity": 2.5, "whsecode": "W1",
         "uom": "KG", "inv_qty": null}]})";

// The fixture is a temporary that ends with the return statement, so the header handed back must
// own all it has read.
GoodsIssueHeaderModel readHeader(const QByteArray &json)
{
    return GoodsIssueHeaderModel::fromJson(JsonFixture(json).root());
}

} // namespace

class TestGoodsIssueModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerReadsEveryField()
    {
        const GoodsIssueHeaderModel header = readHeader(fullHeader);
        QCOMPARE(header.id, 41);
        QCOMPARE(header.seriescode, QStringLiteral("GI-MAIN"));
        QVERIFY(!header.sapNumber);
        // A time without a zone is not taken for UTC, while one ending in Z is.
        QVERIFY(!header.transdate->isUtc());
        QVERIFY(header.dateCreated->isUtc());
        // Eight in the morning at +08:00 is midnight UTC on the same day, and it is written with Z
        // and milliseconds.
        QCOMPARE(header.dateUpdated->toIso8601(), QStringLiteral("2024-03-08T00:00:00.000Z"));
        QCOMPARE(header.confirm, true);
        QVERIFY(!header.isSelected);
        QCOMPARE(header.issueRow().size(), 2);
        QCOMPARE(header.issueRow()[0].quantity, 10.0); // an integer reads as a real
        // The null of the second row reads as no value, not as zero.
        QCOMPARE(header.issueRow()[1].invQty, std::nullopt);
    }

    // A missing key and a null one must give equal headers, with an empty list of rows in both
    // cases.
    void headerWithoutRowsOrSelection()
    {
        const GoodsIssueHeaderModel header = readHeader(R"({"id": 1})");
        QVERIFY(header.issueRow().isEmpty());
        QVERIFY(!header.isSelected);
        QCOMPARE(readHeader(R"({"id": 1, "issue_row": null, "isSelected": null})"), header);
    }

    // The expected text lists id, item code, quantity, warehouse code and unit, with a dash for a
    // field that has no value.
    void fieldsAreFoundByTheirWholeKey_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("row");
        QTest::newRow("server order") << QByteArray(
            R"({"id": 7, "item_code": "FLOUR", "quantity": 2, "whsecode": "W1", "uom": "KG"})")
                                      << "7 FLOUR 2 W1 KG";
        QTest::newRow("reversed order") << QByteArray(
            R"({"uom": "KG", "whsecode": "W1", "quantity": 2, "item_code": "FLOUR", "id": 7})")
                                        << "7 FLOUR 2 W1 KG";
        // The neighbours are a real key cut short or lengthened, so a match on the beginning or on
        // part of a key would pick up OLD, X or W9.
        QTest::newRow("look-alike keys") << QByteArray(
            R"({"item_code_old": "OLD", "item_cod": "X", "uo": "G", "uomx": "L", "id": 7,
                "item_code": "FLOUR", "quantity": 2, "whsecode": "W1", "uom": "KG",
                "whsecodes": "W9", "quantityx": 5, "quantit": 6, "inv_qty_": 1})")
                                         << "7 FLOUR 2 W1 KG";
        QTest::newRow("a repeated key counts once, first")
            << QByteArray(R"({"id": 7, "item_code": "FLOUR", "quantity": 2, "whsecode": "W1",
                "uom": "KG", "item_code": "SUGAR", "id": 8})")
            << "7 FLOUR 2 W1 KG";
        // The second item_code comes after another field was read, and must be passed over all the
        // same.
        QTest::newRow("a repeated key after one read before it")
            << QByteArray(R"({"item_code": "FLOUR", "id": 7, "item_code": "SUGAR"})")
            << "7 FLOUR - - -";
        // A null counts as the first value, so the later 3 is ignored and quantity stays a dash.
        // The empty item code is a value of no length, which leaves two spaces after the 7.
        QTest::newRow("repeated key, first is null") << QByteArray(
            R"({"quantity": null, "id": 7, "quantity": 3, "item_code": "", "uom": "KG"})")
                                                     << "7  - - KG";
    }

    void fieldsAreFoundByTheirWholeKey()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, row);
        const GoodsIssueRowModel read = GoodsIssueRowModel::fromJson(JsonFixture(json).root());
        // A missing number becomes a dash, so it cannot be mistaken for a zero.
        const auto number = [](std::optional<double> value) {
            return value ? QString::number(*value) : QStringLiteral("-");
        };
        // Tells a code with no value, shown as a dash, from an empty one, shown as nothing.
        const auto text
            = [](const Utf8Code &code) { return code.text().value_or(QStringLiteral("-")); };
        QCOMPARE(QStringList({QString::number(read.id.value_or(-1)), text(read.itemCode),
                                 number(read.quantity), text(read.whsecode), text(read.uom)})
                     .join(u' '),
            row);
    }

    // Short numbers are read from the text itself; each must come out as
    // simdjson reads it, to the bit, and the rest go to simdjson.
    void numbersReadAsAFullParseReadsThem_data()
    {
        QTest::addColumn<QByteArray>("number");
        // Fifteen and sixteen digits stand side by side, as do the two ends of the 64-bit
        // integers. 9007199254740993 is 2 to the power 53 plus 1, which no double holds exactly,
        // so its rounding is put to the test as well.
        for (const char *number :
            {"0", "-0", "7", "-42", "0.5", "-0.0", "12.25", "0.1", "0.3", "2.675",
                "123456789012345", "-123456789012345", "1234567890123456", "9007199254740993",
                "0.000000000000001", "0.0000000000000001", "3.14159265358979", "99999999999999.9",
                "1.5e3", "1E-2", "-7e0", "1.0", "9223372036854775807", "-9223372036854775808"})
            QTest::newRow(number) << QByteArray(number);
    }

    void numbersReadAsAFullParseReadsThem()
    {
        QFETCH(QByteArray, number);
        // Here a blank follows the number, while in the id text further down the closing brace
        // follows it directly, so a number is ended in both ways.
        const QByteArray json = "{\"quantity\": " + number + " }";
        // This full parse is the yardstick for both fields; the expected values are not written
        // out by hand.
        const JsonDom dom(json);
        const simdjson::dom::element parsed = dom.root()["quantity"];
        const GoodsIssueRowModel row = GoodsIssueRowModel::fromJson(JsonFixture(json).root());
        QVERIFY(row.quantity);
        // QCOMPARE on doubles allows a small difference, and 0 equals -0 in a plain comparison.
        // Comparing the bits lets neither pass.
        QCOMPARE(std::bit_cast<quint64>(*row.quantity),
            std::bit_cast<quint64>(double(parsed.get_double().value())));
        // An integer field takes only what a full parse calls an integer.
        std::optional<qint64> id;
        // A number that is no integer throws and leaves id empty. So 1.0 and 1.5e3 must be refused
        // although their values are whole, because a full parse takes them for doubles.
        try {
            id = GoodsIssueRowModel::fromJson(JsonFixture("{\"id\":" + number + "}").root()).id;
        } catch (const JsonReadError &) { }
        QCOMPARE(id.has_value(), parsed.is_int64());
        if (id)
            QCOMPARE(*id, qint64(parsed.get_int64().value()));
    }

    void malformedNumbersFail_data()
    {
        QTest::addColumn<QByteArray>("number");
        // Each breaks JSON's grammar for numbers: a zero in front, no digit on one side of the
        // point, a sign alone, or letters run on to the digits.
        for (const char *number : {"01", "-01", "1.", "-", "-.5", ".5", "1.e3", "1x", "0x10"})
            QTest::newRow(number) << QByteArray(number);
    }

    void malformedNumbersFail()
    {
        QFETCH(QByteArray, number);
        // The same text is tried in a real field and in an integer one, both inside a row two
        // lists deep, so the error has to come out through all the levels above.
        for (const char *key : {"quantity", "id"}) {
            HttpResponse answer;
            answer.jsonContent = true;
            answer.rawBody
                = "{\"data\": [{\"issue_row\": [{\"" + QByteArray(key) + "\": " + number + "}]}]}";
            QVERIFY_THROWS_EXCEPTION(JsonReadError, answer.readJson([](JsonValue root) {
                return PaginatedResultGoodsIssue::fromJson(root);
            }));
        }
    }

    // The same codes return in other rows and under another header, in changing combinations, and
    // each row must still show its own.
    void repeatedCodesReadAlikeAcrossAPage()
    {
        const QByteArray json = R"({"data": [
            {"id": 1, "seriescode": "GI", "issue_row": [
                {"item_code": "FLOUR", "whsecode": "W1", "uom": "KG"},
                {"item_code": "SALT", "whsecode": "W1", "uom": "G"}]},
            {"id": 2, "seriescode": "GI", "issue_row": [
                {"item_code": "FLOUR", "whsecode": "W2", "uom": "KG"},
                {"item_code": "", "whsecode": "W1", "uom": "G"}]}]})";
        const auto page = PaginatedResultGoodsIssue::fromJson(JsonFixture(json).root());
        QStringList codes;
        // The codes are dereferenced unchecked because each row has all three. The empty item code
        // is a value too, which gives the doubled slash in the last text.
        for (const GoodsIssueHeaderModel &header : page.data)
            for (const GoodsIssueRowModel &row : header.issueRow())
                codes << QStringList {*header.seriescode, *row.itemCode.text(),
                    *row.whsecode.text(), *row.uom.text()}
                             .join(u'/');
        QCOMPARE(
            codes, QStringList({"GI/FLOUR/W1/KG", "GI/SALT/W1/G", "GI/FLOUR/W2/KG", "GI//W1/G"}));
    }

    // Short codes live inside the row and long ones on the heap: every length
    // around the boundary reads, copies, compares and writes back unchanged.
    void codesOfEveryLengthSurviveCopiesAndWriting_data()
    {
        QTest::addColumn<QString>("code");
        // Q takes one byte in UTF-8, so the length in characters is the length in bytes. Length 0
        // is the empty code, which must not turn into no value.
        for (const int length : {0, 1, 7, 8, 9, 14, 15, 16, 17, 40})
            QTest::addRow("%d bytes", length) << QString(length, u'Q');
        QTest::newRow("non-ASCII, 15 bytes") << QStringLiteral("MEHL-\u00e4\u00f6\u00fc-T1");
        QTest::newRow("non-ASCII, long") << QStringLiteral("Weizenmehl \u00c4\u00d6\u00dc 550");
    }

    void codesOfEveryLengthSurviveCopiesAndWriting()
    {
        QFETCH(QString, code);
        // The code is spliced in without escaping, which works because none of the rows holds a
        // quote, a backslash or a control character.
        const QByteArray json
            = "{\"item_code\": \"" + code.toUtf8() + "\", \"whsecode\": null, \"uom\": \"KG\"}";
        const GoodsIssueRowModel row = GoodsIssueRowModel::fromJson(JsonFixture(json).root());
        QCOMPARE(row.itemCode.text(), std::optional(code));
        // One field is null and the other missing; both read as no value.
        QVERIFY(!row.whsecode && !row.invUom);
        // No value and an empty code are different things, for comparison as for writing.
        QVERIFY(row.whsecode != Utf8Code(""));

        GoodsIssueRowModel copy = row;
        QCOMPARE(copy, row);
        // copy is left moved from here and must still accept a new value below.
        GoodsIssueRowModel moved = std::move(copy);
        QCOMPARE(moved, row);
        copy = moved; // assigned after being moved from
        QCOMPARE(copy, row);
        QCOMPARE(qHash(copy), qHash(row));
        // One letter more makes the rows differ, and putting the old code back makes them equal
        // again, so equality goes by the text and not by where it came from.
        copy.itemCode = Utf8Code::fromText(code + u'X');
        QVERIFY(copy != row);
        copy.itemCode = Utf8Code::fromText(code);
        QCOMPARE(copy, row);

        // Writing and reading back must lose nothing, including the difference between an empty
        // code and none.
        const std::string written = row.toJson().dump();
        QCOMPARE(
            GoodsIssueRowModel::fromJson(JsonFixture(QByteArray::fromStdString(written)).root()),
            row);
        // A field without a value is written as null rather than left out.
        QVERIFY(QByteArray::fromStdString(written).contains(R"("whsecode":null)"));
    }

    void textsReadOneAfterAnotherStayApart()
    {
        const auto readPage = [](JsonText &text) {
            return text.read(
                [](JsonValue root) { return PaginatedResultGoodsIssue::fromJson(root); });
        };
        // value(0) yields a default header when the list is empty, so a page read as empty would
        // show as a missing id, not as a crash.
        const auto firstId = [&](const QByteArray &json) {
            JsonText text(json);
            return readPage(text).data.value(0).id;
        };
        // Held while other texts take and give back the spare parser.
        JsonText held(R"({"data": [{"id": 2}, {"id": 3}]})");
        QCOMPARE(firstId(R"({"data": [{"id": 1}]})"), 1);
        // The text breaks off inside the list. The failure must leave nothing behind that spoils
        // the next read.
        QVERIFY_THROWS_EXCEPTION(JsonSyntaxError, firstId("{\"data\": ["));
        QCOMPARE(firstId(R"({"data": [{"id": 4}]})"), 4);
        // held was made before the other texts and is read after them; finding id 3 in its second
        // element shows that they did not overwrite it.
        QCOMPARE(readPage(held).data.value(1).id, 3);
    }

    // An answer is read in one pass, in the order of its text: what a full
    // parse before the reading would have found is still found, even when
    // the reading met something else first.
    void answersReadInOnePass_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // the ids read, or the error's words
        // One wording serves for each text that is not valid JSON, wherever it breaks. It also
        // wins over a wrong type or a missing field met earlier in the text.
        const QString notJson = QStringLiteral(
            "The server's answer is malformed: it should be a JSON object, but it is not JSON.");
        QTest::newRow("fields in any order")
            << QByteArray(R"({"pagination": {"current_page": 1, "pages": 1, "total": 2},
                "data": [{"issue_row": [{"quantity": 2, "item_code": "A"}], "id": 7}, {"id": 8}]})")
            << "7,8";
        // The later id is a string and the later data a number, either of which would be an error
        // if it were looked at as a field.
        QTest::newRow("a key met twice: the first counts")
            << QByteArray(R"({"data": [{"id": 1, "id": "one"}], "data": 5})") << "1";
        // The escapes spell data and id, so keys have to be compared after unescaping.
        QTest::newRow("escaped keys") << QByteArray("{\"d\\u0061ta\": [{\"i\\u0064\": 3}]}") << "3";
        // The fields passed over hold nested lists, escaped quotes and 18446744073709551615, the
        // largest unsigned 64-bit integer, which is still accepted in a field nobody reads.
        QTest::newRow("unknown fields passed over")
            << QByteArray("{\"meta\": {\"a\": [1, {\"b\\\"\": null}], \"c\": \"x\\\"y\", "
                          "\"d\": -1.5e3}, \"data\": [{\"id\": 4, "
                          "\"extra\": [true, false, 18446744073709551615]}]}")
            << "4";
        QTest::newRow("unclosed at the end")
            << QByteArray(R"({"data": [{"id": 1}], "pagination": {"total": 1)") << notJson;
        QTest::newRow("unclosed string")
            << QByteArray("{\"data\": [{\"id\": 1, \"remarks\": \"night}]}") << notJson;
        // The string id is met first, but the stray comma after the total makes the text no JSON
        // at all, and that is what gets reported.
        QTest::newRow("a wrong type before a malformed end")
            << QByteArray(R"({"data": [{"id": "one"}], "pagination": {"total": 1,}})") << notJson;
        QTest::newRow("a missing field before a malformed end")
            << QByteArray(R"({"pagination": {"pages": 1}, "data": [1 2]})") << notJson;
        // A field that is passed over still has its contents checked, so the cut-off true is
        // found.
        QTest::newRow("malformed inside a field passed over")
            << QByteArray(R"({"data": [{"id": 1, "extra": [1, tru]}]})") << notJson;
        QTest::newRow("bad escape in a field passed over")
            << QByteArray("{\"data\": [{\"id\": 1, \"extra\": \"\\q\"}]}") << notJson;
        QTest::newRow("bad escape in a key passed over")
            << QByteArray("{\"data\": [{\"id\": 1, \"\\q\": 1}]}") << notJson;
        QTest::newRow("bad null") << QByteArray(R"({"data": [{"id": nul}]})") << notJson;
        QTest::newRow("trailing content") << QByteArray(R"({"data": []} {"data": []})") << notJson;
        QTest::newRow("nothing") << QByteArray() << notJson;
        // Too large even for an unsigned 64-bit integer, so the read fails although no model has
        // this field. The message cannot name a field, unlike the next one.
        QTest::newRow("integer beyond 64 bits passed over")
            << QByteArray(R"({"data": [{"id": 1, "n": 123456789012345678901234}]})")
            << "The server's answer is malformed: it holds a number too large to read.";
        // This number is well formed but beyond the range of a double, which ends near 1.8e308. It
        // stands in a field that is read, so the message can name it.
        QTest::newRow("real beyond a double")
            << QByteArray(R"({"data": [{"id": 1, "issue_row": [{"quantity": 1e400}]}]})")
            << "The server's answer is malformed: the number in \"quantity\" is too large to read.";
        // The brackets are balanced, so it is the depth of 3000 lists alone that makes the parse
        // give up.
        QTest::newRow("deeper than a parse allows") << QByteArray(
            R"({"data": [{"id": 1, "x": )" + QByteArray(3000, '[') + QByteArray(3000, ']') + "}]}")
                                                    << notJson;
        QTest::newRow("root not an object") << QByteArray("5")
                                            << "The server's answer is malformed: it should be a "
                                               "JSON object, but it is an integer.";
        QTest::newRow("root an array")
            << QByteArray("[]")
            << "The server's answer is malformed: it should be a JSON object, but it is an array.";
        QTest::newRow("wrong type, well-formed")
            << QByteArray(R"({"data": [{"id": "one"}]})")
            << "The goods issue is malformed: \"id\" should be an integer, but it is a string.";
        // Where a long list is read in slices, a slice boundary may fall anywhere.
        QTest::newRow("the list's key twice: the first counts")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2}], "data": [{"id": "x"}]})") << "1,2";
        // The escaped key is the same key and comes first, so the plain one after it is the repeat
        // and its id 2 is ignored.
        QTest::newRow("the list's key escaped, then plain")
            << QByteArray("{\"d\\u0061ta\": [{\"id\": 1}], \"data\": [{\"id\": 2}]}") << "1";
        // The remarks hold a closing bracket, a brace, a comma and an escaped quote. Looking for
        // the end of an element without minding the strings would cut it off there.
        QTest::newRow("brackets and quotes inside texts") << QByteArray(
            "{\"data\": [{\"id\": 1, \"remarks\": \"]}, {\\\"\"}, {\"id\": 2, \"x\": \"[\"}], "
            "\"pagination\": {\"total\": 2, \"pages\": 1, \"current_page\": 1}}")
                                                          << "1,2";
        QTest::newRow("an empty list") << QByteArray(R"({"data": [ ], "pagination": null})") << "";
        QTest::newRow("no list") << QByteArray(R"({"data": null})") << "";
        QTest::newRow("a list that is an object")
            << QByteArray(R"({"data": {"id": 1}})")
            << "The goods issue page is malformed: \"data\" should be an array, but it is an "
               "object.";
        QTest::newRow("elements not apart")
            << QByteArray(R"({"data": [{"id": 1} {"id": 2}]})") << notJson;
        QTest::newRow("a comma before the end")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2},]})") << notJson;
        QTest::newRow("a list unclosed")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2})") << notJson;
        // The first two elements are fine, and yet no partial page comes out: the result is the
        // error alone.
        QTest::newRow("a late element not an object")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2}, 3]})")
            << "The goods issue list is malformed: every element should be an object, but one "
               "is an integer.";
        // Both faults are wrong types in valid JSON, so the order of the text decides: the
        // pagination stands first and is the one reported. The next row has them the other way
        // round.
        QTest::newRow("wrong before the list and in it: the first counts")
            << QByteArray(R"({"pagination": {"total": "2"}, "data": [{"id": 1}, {"id": "two"}]})")
            << "The pagination is malformed: \"total\" should be an integer, but it is a string.";
        QTest::newRow("wrong in the list and after it: the first counts")
            << QByteArray(R"({"data": [{"id": 1}, {"id": "two"}], "pagination": {"total": "2"}})")
            << "The goods issue is malformed: \"id\" should be an integer, but it is a string.";
        QTest::newRow("wrong after the list")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2}], "pagination": {"total": "2"}})")
            << "The pagination is malformed: \"total\" should be an integer, but it is a string.";
        // The stray comma in the third element outranks the wrong type in the second, even if the
        // two fall into different slices.
        QTest::newRow("wrong in a late element, malformed after it")
            << QByteArray(R"({"data": [{"id": 1}, {"id": "two"}, {"id": 3,}]})") << notJson;
        QTest::newRow("a number too large in a late element")
            << QByteArray(R"({"data": [{"id": 1}, {"id": 2, "issue_row": [{"quantity": 1e400}]}]})")
            << "The server's answer is malformed: the number in \"quantity\" is too large to read.";
    }

    // Read whole; as the repository reads a page (straight from the bytes
    // where they are plain); and as a long list is read: a slice of the text
    // at a time, one element each or a few. All say the same.
    void answersReadInOnePass()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        using Page = PaginatedResultGoodsIssue;
        const auto readPage = [](JsonValue root) { return Page::fromJson(root); };
        // Without a slicing the answer is read whole; with one, the page's list is named as the
        // part to slice. Each call builds its own answer, because the sliced reading is given it
        // by move.
        const auto outcome = [&](std::optional<JsonSlicing> slicing) {
            HttpResponse answer;
            answer.statusCode = 200;
            answer.jsonContent = true;
            // Assigning json would make both share the same bytes, as QByteArray copies do;
            // building from pointer and size copies them.
            answer.rawBody = QByteArray(json.constData(), json.size()); // this answer's alone
            // Holds the joined ids or the error's words, and next to them the page. After an error
            // the page is still the default one, so the page comparisons below hold trivially for
            // failing rows.
            std::pair<QString, Page> said;
            try {
                said.second = slicing
                    ? std::move(answer).readJson(readPage, Page::issueList, *slicing)
                    : answer.readJson(readPage);
                // An issue without an id would show as -1, so it cannot drop out of the list
                // unnoticed.
                QStringList ids;
                for (const GoodsIssueHeaderModel &issue : said.second.data)
                    ids << QString::number(issue.id.value_or(-1));
                said.first = ids.join(',');
            } catch (const JsonReadError &error) {
                said.first = error.description();
            }
            return said;
        };
        // The whole reading is checked against the expected text first and then serves as the
        // measure for the others, whose pages must equal it in each field and not just in the ids.
        const auto whole = outcome(std::nullopt);
        QCOMPARE(whole.first, expected);
        const auto asTheRepositoryReads = outcome(JsonSlicing {});
        QCOMPARE(asTheRepositoryReads.first, expected);
        QCOMPARE(asTheRepositoryReads.second, whole.second);
        for (const qsizetype sliceBytes : {1, 40}) {
            const auto sliced = outcome(JsonSlicing {0, sliceBytes});
            QCOMPARE(sliced.first, expected);
            QCOMPARE(sliced.second, whole.second);
        }
    }

    // Most answers are read straight from their bytes: all of it or nothing,
    // and what is read so is what the full reading reads. Anything the plain
    // reading does not take (escapes, long numbers, a key twice, anything
    // wrong or malformed) is left to the full reading, which says why.
    void textsReadAlikeWholeAndInSlices_data()
    {
        // There is no column for the expected result: whatever the whole reading says is what the
        // other ways must say.
        QTest::addColumn<QByteArray>("json");
        const QByteArray page = "{\"data\": [" + fullHeader + ", " + fullHeader
            + "], \"pagination\": {\"next_page\": null, \"per_page\": 20, \"total\": 45, "
              "\"pages\": 3, \"current_page\": 1}}";
        QByteArray compact = page;
        // This takes out the blanks inside the values too, so "night shift" becomes "nightshift".
        // That does no harm, as each text is compared only with other readings of itself.
        compact.replace("\n", "").replace(" ", "");
        QTest::newRow("spaced, every field") << page;
        QTest::newRow("compact") << compact;
        // Space, tab, line feed and carriage return are the blanks JSON allows between tokens, and
        // all but the space are used here.
        QTest::newRow("tabs and returns") << QByteArray("\t{\r\n\"data\"\t:\r\n[ ]\n}\r\n");
        QTest::newRow("empty") << QByteArray("{}");
        QTest::newRow("nulls") << QByteArray(
            R"({"data": [{"id": null, "issue_row": null, "confirm": null}], "pagination": null})");
        QTest::newRow("fields in any order, unknown ones plain")
            << QByteArray(R"({"meta": "x", "data": [{"issue_row": [{"uom": "KG", "n": -0.5,
                "id": 3}], "id": 7, "flag": false, "nothing": null}], "count": 12})");
        // No number here has more than fifteen digits, counting those after the point; a row
        // further down goes on to sixteen.
        QTest::newRow("numbers at the edge of short")
            << QByteArray(R"({"data": [{"id": -0, "sap_number": 999999999999999, "issue_row":
                [{"quantity": 0.00000000000001, "inv_qty": -12345678901234.5}]}]})");
        // Characters of two and of four bytes in UTF-8, which must come through unchanged in both
        // long texts and codes.
        QTest::newRow("texts beyond ASCII")
            << QByteArray("{\"data\": [{\"remarks\": \"Bäckerei \xf0\x9f\xa5\x90\", \"issue_row\": "
                          "[{\"item_code\": \"\xc3\x9c-1\"}]}]}");
        QTest::newRow("a text with an escape")
            << QByteArray("{\"data\": [{\"remarks\": \"a \\\"b\\\"\"}]}");
        QTest::newRow("an escaped key") << QByteArray("{\"data\": [{\"i\\u0064\": 3}]}");
        QTest::newRow("a key twice") << QByteArray(R"({"data": [{"id": 1, "id": 2}]})");
        QTest::newRow("sixteen digits")
            << QByteArray(R"({"data": [{"sap_number": 1234567890123456}]})");
        QTest::newRow("an exponent")
            << QByteArray(R"({"data": [{"issue_row": [{"quantity": 1e2}]}]})");
        QTest::newRow("an unknown object") << QByteArray(R"({"meta": {"a": 1}, "data": []})");
        QTest::newRow("a wrong type") << QByteArray(R"({"data": [{"id": "1"}]})");
        QTest::newRow("a decimal id") << QByteArray(R"({"data": [{"id": 1.0}]})");
        QTest::newRow("a bad date") << QByteArray(R"({"data": [{"transdate": "today"}]})");
        QTest::newRow("a required field null")
            << QByteArray(R"({"pagination": {"total": null, "pages": 1, "current_page": 1}})");
        // The total is missing here and null in the row above; both have to be treated alike by
        // each way of reading.
        QTest::newRow("a required field missing")
            << QByteArray(R"({"pagination": {"pages": 1, "current_page": 1}})");
        QTest::newRow("a leading zero") << QByteArray(R"({"data": [{"id": 01}]})");
        QTest::newRow("a number run on") << QByteArray(R"({"data": [{"id": 1x}]})");
        QTest::newRow("a comma before the end") << QByteArray(R"({"data": [{"id": 1},]})");
        QTest::newRow("elements not apart") << QByteArray(R"({"data": [{"id": 1} {"id": 2}]})");
        QTest::newRow("a short true") << QByteArray(R"({"data": [{"confirm": tru}]})");
        // JSON wants control characters inside a string escaped, so a bare tab is wrong here
        // although it is fine between tokens.
        QTest::newRow("a control character in a text")
            << QByteArray("{\"data\": [{\"remarks\": \"a\tb\"}]}");
        // A vertical tab is not one of JSON's blanks, though many character tests count it as one.
        QTest::newRow("a control character between tokens") << QByteArray("{\"data\":\v[]}");
        // The byte 0xff cannot occur in UTF-8 at all.
        QTest::newRow("not UTF-8") << QByteArray("{\"data\": [{\"remarks\": \"\xff\"}]}");
        // The size is given because the text would otherwise end at the NUL. Fourteen bytes are
        // the twelve of the object, the NUL written out and the one that closes the literal.
        QTest::newRow("a NUL inside") << QByteArray("{\"data\": []}\0", 14);
        QTest::newRow("trailing content") << QByteArray(R"({"data": []} 1)");
        // The text ends inside a string, with no closing quote to stop at, so a reader must watch
        // for the end of the bytes.
        QTest::newRow("unclosed text") << QByteArray("{\"data\": [{\"remarks\": \"ab");
        QTest::newRow("unclosed object") << QByteArray(R"({"data": [{"id": 12)");
        QTest::newRow("root an array") << QByteArray("[]");
    }

    // However the answer is read (whole, as the repository reads it, or in
    // slices of a few elements), the same page or the same error comes out.
    void textsReadAlikeWholeAndInSlices()
    {
        QFETCH(QByteArray, json);
        using Page = PaginatedResultGoodsIssue;
        const auto readPage = [](JsonValue root) { return Page::fromJson(root); };
        // Returns an empty text with the page, or the error's words with a default page.
        const auto read = [&](std::optional<JsonSlicing> slicing) {
            std::pair<QString, Page> said;
            HttpResponse answer;
            answer.jsonContent = true;
            // This body shares its bytes with json, and the readings that follow still need them
            // as they were.
            answer.rawBody = json;
            try {
                said.second = slicing
                    ? std::move(answer).readJson(readPage, Page::issueList, *slicing)
                    : answer.readJson(readPage);
            } catch (const JsonReadError &error) {
                said.first = error.description();
            }
            return said;
        };
        const auto whole = read(std::nullopt);
        // The default slicing comes first, then slices of 1 and of 300 bytes, so that the
        // boundaries fall in different places.
        for (const JsonSlicing slicing :
            {JsonSlicing {}, JsonSlicing {0, 1}, JsonSlicing {0, 300}}) {
            const auto other = read(slicing);
            // An empty text means that the read succeeded, so this also catches a row that fails
            // in one way of reading and passes in another.
            QCOMPARE(other.first, whole.first);
            QCOMPARE(other.second, whole.second);
        }
    }

    // Slices of many pages each, their bytes given back to the system as they
    // are read: what is still to be read stays intact.
    void aLargePageReadInSlicesReadsAsWhole()
    {
        // The pagination stands before the list and an unknown field after it, so the reading has
        // to pick up the text again once the last slice is done.
        QByteArray json = "{\"pagination\": {\"total\": 3000, \"pages\": 1, \"current_page\": 1}, "
                          "\"data\": [";
        // Length and letter of the remarks change with the number: issue 8 gets 1001 times the
        // letter i. Bytes taken from a neighbouring issue would therefore show in the comparison.
        for (int i = 1; i <= 3000; ++i)
            json += (i > 1 ? "," : "") + QByteArray("{\"id\": ") + QByteArray::number(i)
                + ", \"remarks\": \"" + QByteArray(1000 + i % 7, char('a' + i % 26))
                + "\", \"issue_row\": [{\"item_code\": \"RM-" + QByteArray::number(i % 40)
                + "\", \"quantity\": " + QByteArray::number(i * 0.25) + "}]}";
        json += "], \"meta\": {\"after\": [1, 2]}}";
        HttpResponse answer;
        answer.jsonContent = true;
        answer.rawBody = QByteArray(json.constData(), json.size());
        const auto readPage
            = [](JsonValue root) { return PaginatedResultGoodsIssue::fromJson(root); };
        // Read from json itself, while the answer holds a copy of its own that the sliced reading
        // may use up.
        const PaginatedResultGoodsIssue whole = JsonText(json).read(readPage);
        // The list takes over three million bytes and a slice 65536, so about sixty issues go into
        // each slice and some fifty slices are needed.
        const PaginatedResultGoodsIssue sliced = std::move(answer).readJson(
            readPage, PaginatedResultGoodsIssue::issueList, JsonSlicing {0, 64 << 10});
        QCOMPARE(sliced.data.size(), 3000);
        QCOMPARE(sliced, whole);
    }

    // The second column is a part of the message, not all of it; it names the field and what it
    // should have held.
    void wrongTypesFailTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("sap number as text")
            << QByteArray(R"({"sap_number": "5001"})")
            << "\"sap_number\" should be an integer, but it is a string";
        // The value is whole, but the point makes it a decimal number, and no conversion is tried.
        QTest::newRow("id as real") << QByteArray(R"({"id": 5.0})")
                                    << "\"id\" should be an integer, but it is a decimal number";
        // This integer fits an unsigned 64-bit number but not a signed one, and must fail rather
        // than wrap round to -1.
        QTest::newRow("huge id") << QByteArray(R"({"id": 18446744073709551615})")
                                 << "\"id\" should be an integer of at most 64 bits";
        QTest::newRow("remarks as number")
            << QByteArray(R"({"remarks": 3})") << "\"remarks\" should be a string";
        QTest::newRow("confirm as text")
            << QByteArray(R"({"confirm": "true"})") << "\"confirm\" should be true or false";
        QTest::newRow("bad date") << QByteArray(R"({"transdate": "07/03/2024"})")
                                  << "\"transdate\" should be an ISO-8601 date-time";
        // These characters are digits to Unicode but not to ISO 8601, so a check by Unicode's
        // digit class would let them through. The message quotes the text as it was sent.
        QTest::newRow("date with Arabic-Indic digits")
            << QByteArray(R"({"date_created": "٢٠٢٤-03-07"})")
            << "\"date_created\" should be an ISO-8601 date-time, but it is \"٢٠٢٤-03-07\"";
        QTest::newRow("rows not array")
            << QByteArray(R"({"issue_row": {}})") << "\"issue_row\" should be an array";
        QTest::newRow("row not object")
            << QByteArray(R"({"issue_row": [1]})") << "every element should be an object";
        // The message names the row, not the header that holds it, so an error is described by the
        // innermost object read.
        QTest::newRow("row quantity as text")
            << QByteArray(R"({"issue_row": [{"quantity": "5"}]})")
            << "The goods issue row is malformed: \"quantity\" should be a number";
        QTest::newRow("not an object") << QByteArray("[]") << "should be an object";
    }

    void wrongTypesFailTheWholeRead()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        try {
            readHeader(json);
            // Reached only if nothing was thrown, so a read that quietly succeeds does not count
            // as a pass.
            QFAIL("the read should fail");
        } catch (const JsonReadError &error) {
            QVERIFY2(error.description().contains(mentions), qPrintable(error.description()));
        }
    }

    // The number of headers and the pagination flag are compared only for rows that are read;
    // where fails is true they just fill their columns.
    void pageReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("headers");
        QTest::addColumn<bool>("hasPagination");
        QTest::addColumn<bool>("fails");
        const QByteArray pagination
            = R"({"next_page": null, "per_page": 20, "total": 45, "pages": 3, "current_page": 1})";
        QTest::newRow("full") << QByteArray(
            R"({"data": [{"id": 1}, {"id": 2}], "pagination": )" + pagination + "}")
                              << 2 << true << false;
        QTest::newRow("data null")
            << QByteArray(R"({"data": null, "pagination": null})") << 0 << false << false;
        QTest::newRow("nothing") << QByteArray("{}") << 0 << false << false;
        // A pagination may be null or absent as a whole, but once it is there it must have its
        // total.
        QTest::newRow("pagination without total")
            << QByteArray(R"({"data": [], "pagination": {"pages": 1, "current_page": 1}})") << 0
            << false << true;
        QTest::newRow("pagination not object")
            << QByteArray(R"({"pagination": []})") << 0 << false << true;
        // One bad header fails the page, and the good one before it is not handed out.
        QTest::newRow("header with wrong type")
            << QByteArray(R"({"data": [{"id": 1}, {"sap_number": "x"}]})") << 0 << false << true;
    }

    void pageReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, headers);
        QFETCH(bool, hasPagination);
        QFETCH(bool, fails);
        try {
            const auto page = PaginatedResultGoodsIssue::fromJson(JsonFixture(json).root());
            // Coming this far means nothing was thrown, so the row must not expect a failure; the
            // handler below checks the opposite.
            QVERIFY(!fails);
            QCOMPARE(page.data.size(), headers);
            QCOMPARE(bool(page.pagination), hasPagination);
            if (hasPagination)
                QCOMPARE(page.pagination->total, 45);
        } catch (const JsonReadError &) {
            QVERIFY(fails);
        }
    }

    // Reading back must give an equal header, although the text is not the one first read: the
    // +08:00 time is written in UTC, the bare date gains a time, the quantity 10 becomes 10.0, and
    // the microseconds of date_created are kept.
    void headerWriteReadRoundTrip()
    {
        // The sample has no isSelected, so it is set here to have the selection make the round
        // trip as well.
        GoodsIssueHeaderModel header = readHeader(fullHeader).withSelected(true);
        const std::string written = header.toJson().dump();
        QCOMPARE(readHeader(QByteArray::fromStdString(written)), header);
        QCOMPARE(qHash(readHeader(QByteArray::fromStdString(written))), qHash(header));
        // Key order is part of the contract.
        QVERIFY(QByteArray::fromStdString(written).startsWith(
            R"({"id":41,"series":3,"objtype":60,"seriescode":"GI-MAIN","transnumber":1001,)"
            R"("transdate":"2024-03-07T14:05:00.000","reference":"PO-77","docstatus":"C",)"
            R"("prod_order_id":9,"sap_number":null,"remarks":"night shift","created_by":1,)"
            R"("updated_by":2,"canceled_by":null,"date_created":"2024-03-07T14:05:00.123456Z",)"
            R"("date_canceled":null,"date_updated":"2024-03-08T00:00:00.000Z","confirmed_by":5,)"
            R"("date_confirmed":"2024-03-07T00:00:00.000","confirm":true,"hashed_id":"abc",)"
            R"("isSelected":true,"issue_row":[{"id":1,"doc_id":41,"item_code":"FLOUR",)"
            R"("quantity":10.0,"whsecode":"W1","uom":"KG","inv_qty":10.5,"inv_uom":"KG"},)"));
    }

    // A header equals another when selection, rows and their order agree. Equal headers must also
    // hash alike, or they could not be found again in a hash or a set.
    void equalityCoversSelectionAndRowOrder()
    {
        const GoodsIssueHeaderModel header = readHeader(fullHeader);
        QVERIFY(header != header.withSelected(true));
        GoodsIssueHeaderModel reordered = header;
        reordered.setIssueRow({header.issueRow()[1], header.issueRow()[0]});
        QVERIFY(header != reordered);
        GoodsIssueHeaderModel sameRows = header;
        sameRows.setIssueRow(header.issueRow()); // another list holding equal rows
        QCOMPARE(sameRows, header);
        QCOMPARE(qHash(sameRows), qHash(header));
    }

    // The unit KG is part of the line but is not written, and the quantity goes out as a real, so
    // 15 becomes 15.0.
    void selectedItemWritesThreeKeys()
    {
        const SelectedItemModel line {"FLOUR", 15, "W1", "KG"};
        QCOMPARE(QString::fromStdString(line.toJson().dump()),
            QStringLiteral(R"({"item_code":"FLOUR","quantity":15.0,"whsecode":"W1"})"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestGoodsIssueModels)
#include "test_goods_issue_models.moc"
