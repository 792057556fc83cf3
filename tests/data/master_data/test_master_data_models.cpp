/*
 * Feeds short JSON texts to the fromJson readers of the BoM and master data records and compares
 * what toJson writes, character by character. Refusals take another path: readFailure turns the
 * reader's exception into text while the data table is being built, and the test then only looks
 * for a phrase in it. No server or store takes part.
 */
#include "core/json/json_read_error.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_model.h"
#include "json_fixture.h"
#include "test_main.h"

#include <QtTest>

class TestMasterDataModels : public QObject
{
    Q_OBJECT

    template <typename Record> static QString readFailure(const QByteArray &json)
    {
        // The record itself is dropped, since only the complaint matters. Errors other than
        // JsonReadError are not caught.
        try {
            Record::fromJson(JsonFixture(json).root());
        } catch (const JsonReadError &error) {
            return error.description();
        }
        // Stands for "read without complaint". It cannot pass the test by accident, because no row
        // expects an empty phrase.
        return QString();
    }

private Q_SLOTS:
    void bomReadsAndWritesInOrder()
    {
        // The second row leaves out both ids and has a null flag, to show what the reader fills
        // in.
        const BoMModel bom = BoMModel::fromJson(JsonFixture(R"({"id": 12, "item_code": "FG-AB01",
            "quantity": 5, "uom": "PC", "base_weight": 1.25, "rows": [
            {"id": 3, "bom_id": 12, "item_code": "FLOUR", "quantity": 0.5, "uom": "KG"},
            {"item_code": "SALT", "quantity": 1, "uom": "G", "isRemoved": null}]})")
                                                    .root());
        // The JSON says 5 without a decimal point. Whole numbers are accepted and held as a
        // double, which is why 5.0 is written below.
        QCOMPARE(bom.quantity, 5.0);
        QCOMPARE(bom.rows.size(), 2);
        // A null flag reads as false, and is written as false rather than null.
        QVERIFY(!bom.rows[1].isRemoved);
        // Comparing the dumped text makes the order of the keys part of the check. Optional fields
        // without a value are written as null, not left out.
        QCOMPARE(QString::fromStdString(bom.toJson().dump()),
            QStringLiteral(
                R"({"id":12,"item_code":"FG-AB01","quantity":5.0,"uom":"PC","premix_code":null,)"
                R"("base_weight":1.25,"base_uom":null,"tdw":null,"dw_pc_unbake":null,)"
                R"("dw_pc_baked":null,"remarks":null,"rows":[{"id":3,"bom_id":12,)"
                R"("item_code":"FLOUR","quantity":0.5,"uom":"KG","isRemoved":false},)"
                R"({"id":null,"bom_id":null,"item_code":"SALT","quantity":1.0,"uom":"G",)"
                R"("isRemoved":false}]})"));
        // Rows may be missing altogether and then read as an empty list, unlike "uom", whose
        // absence is an error.
        QVERIFY(BoMModel::fromJson(
            JsonFixture(R"({"item_code": "A", "quantity": 1, "uom": "PC"})").root())
                    .rows.isEmpty());
    }

    // Each row calls the reader on the spot and stores the finished error text. The record type is
    // a template argument, which a table column could not carry.
    void readersRejectMissingAndMistyped_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("bom without uom")
            << readFailure<BoMModel>(R"({"item_code": "A", "quantity": 1})")
            << "\"uom\" is missing";
        // Text that looks like a number is not converted.
        QTest::newRow("bom quantity as text")
            << readFailure<BoMModel>(R"({"item_code": "A", "quantity": "1", "uom": "PC"})")
            << "\"quantity\" should be a number";
        // The list itself is fine here, so the complaint is about its element.
        QTest::newRow("bom rows with a number") << readFailure<BoMModel>(
            R"({"item_code": "A", "quantity": 1, "uom": "PC", "rows": [2]})")
                                                << "every element should be an object";
        QTest::newRow("row without item code") << readFailure<BoMRowModel>(
            R"({"quantity": 1, "uom": "G"})") << "\"item_code\" is missing";
        QTest::newRow("product without group")
            << readFailure<ProductModel>(R"({"item_code": "A", "uom": "PC"})")
            << "\"item_group\" is missing";
        // A number with a fraction is refused, not rounded to 1 or 2.
        QTest::newRow("product uom group as real") << readFailure<ProductModel>(
            R"({"item_code": "A", "uom": "PC", "item_group": "Breads", "uom_group": 1.5})")
                                                   << "\"uom_group\" should be an integer";
        QTest::newRow("unit without code")
            << readFailure<UoMModel>(R"({"id": 1})") << "\"code\" is missing";
        QTest::newRow("branch without code")
            << readFailure<BranchModel>(R"({"id": 1})") << "\"code\" is missing";
        // A name may be null, as the next test shows, but optional does not mean unchecked: a
        // number is still refused.
        QTest::newRow("branch name as number")
            << readFailure<BranchModel>(R"({"id": 1, "code": "B", "name": 5})")
            << "\"name\" should be a string";
    }

    void readersRejectMissingAndMistyped()
    {
        QFETCH(QString, failure);
        QFETCH(QString, mentions);
        // Looks for a part only, since the description may say more. The whole text is printed on
        // failure; an empty one means the reader threw nothing.
        QVERIFY2(failure.contains(mentions), qPrintable(failure));
    }

    void branchDefaultsEqualityAndWriter()
    {
        const BranchModel branch = BranchModel::fromJson(
            JsonFixture(R"({"id": 2, "code": "NORTH", "name": null, "series_code": null})").root());
        // Null is kept only for the name, as nullopt. A null series code and a missing price list
        // code both become empty text.
        QCOMPARE(branch, (BranchModel {2, "NORTH", std::nullopt, "", ""}));
        // Equal branches must hash alike, or a lookup in a QHash or QSet would miss them.
        QCOMPARE(qHash(branch), qHash(BranchModel {2, "NORTH", std::nullopt, "", ""}));
        // No name and an empty name are different values.
        QVERIFY(branch != (BranchModel {2, "NORTH", QString(""), "", ""}));
        // Not an exact mirror of the input: the null series code comes back as "", while the null
        // name stays null.
        QCOMPARE(QString::fromStdString(branch.toJson().dump()),
            QStringLiteral(
                R"({"id":2,"code":"NORTH","name":null,"series_code":"","pricelist_code":""})"));
    }

    void productAndUnitWriters()
    {
        // Filled by position, so a change in the order of the fields breaks this line or the text
        // below.
        const ProductModel product {7, "FG-1", std::nullopt, "PC", "Breads", 12.5, 3};
        QCOMPARE(QString::fromStdString(product.toJson().dump()),
            QStringLiteral(R"({"id":7,"item_code":"FG-1","item_name":null,"uom":"PC",)"
                           R"("item_group":"Breads","price":12.5,"uom_group":3})"));
        // A unit without an id still writes the key, with null as its value.
        const UoMModel unit {std::nullopt, "KG", "Kilogram"};
        QCOMPARE(QString::fromStdString(unit.toJson().dump()),
            QStringLiteral(R"({"id":null,"code":"KG","description":"Kilogram"})"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestMasterDataModels)
#include "test_master_data_models.moc"
