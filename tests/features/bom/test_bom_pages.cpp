/*
 * Drives the whole application window with clicks and keys against a server that answers through a
 * handler. init() signs a user in, opens the bill list and waits for its first page; the tests
 * then steer the answers with saveFault, listFault and holdSaves and read accepted requests from
 * saves. Questions and results appear as modal dialogs, so a test triggers an action, waits for
 * the dialog by its object name, answers it and waits for the effect. The last tests try the
 * number box by itself, typed into and pasted into.
 */
#include "app/my_app.h"
#include "app_fixture.h"
#include "await.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_repo.h"
#include "features/bom/presentation/bill_of_material_form_page.h"
#include "features/bom/presentation/bill_of_materials_page.h"
#include "json_fixture.h"
#include "modal_dialogs.h"
#include "test_main.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/grid_pager.h"
#include "ui/shell/main_window.h"
#include "ui/widgets/form_fields.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

const QByteArray user = R"({"id": 7, "username": "ana", "isActive": true,
    "date_updated": "2024-03-07T14:05:09.123Z", "branch": "MAIN", "token": "x"})";

// Values follow from the id, so tests can foretell them: bill 2 has quantity 2, rows 102 and 202,
// and as the one exception no base unit. Quantities repeat after seven bills.
QByteArray bills(int count)
{
    OrderedJson list = OrderedJson::array();
    for (int id = 1; id <= count; ++id)
        list.push_back({{"id", id}, {"item_code", "FG-" + std::to_string(id)}, {"quantity", id % 7},
            {"uom", "PC"}, {"base_weight", 1.5},
            {"base_uom", id == 2 ? OrderedJson() : OrderedJson("KG")},
            {"rows",
                {{{"id", 100 + id}, {"bom_id", id}, {"item_code", "RM-FLOUR"}, {"quantity", 2},
                     {"uom", "KG"}},
                    {{"id", 200 + id}, {"bom_id", id}, {"item_code", "RM-SALT"}, {"quantity", 1},
                        {"uom", "G"}}}}});
    return jsonText(OrderedJson {{"data", std::move(list)}});
}

// Breads and cakes can be chosen as the item of a bill, raw and packaging materials as its
// components; a code from the wrong side counts as invalid.
const QByteArray products = R"({"data": [
    {"item_code": "FG-PANDESAL", "uom": "PC", "item_group": "Breads"},
    {"item_code": "FG-CAKE", "uom": "PC", "item_group": "Cakes"},
    {"item_code": "RM-FLOUR", "uom": "KG", "item_group": "Raw Materials"},
    {"item_code": "RM-SALT", "uom": "G", "item_group": "Raw Materials"},
    {"item_code": "PK-BOX", "uom": "PC", "item_group": "Packaging Materials"}]})";

} // namespace

class TestBomPages : public QObject, private AppFixture
{
    Q_OBJECT
    QList<RecordedRequest> saves;
    // Stays in force until a test or a sign-in resets it. A save that meets it is not added to
    // saves.
    std::optional<CannedReply> saveFault; // what the next saves meet
    // Replaces the whole answer, so it can carry a different good list as well as a failure.
    std::optional<CannedReply> listFault; // what the next list loads meet
    bool holdSaves = false; // saves are recorded, their answers held

    QAbstractItemModel *list() const
    {
        return find<QTableView>(QStringLiteral("bomsTable"))->model();
    }
    // Null while no editor is open, so the tests use it both to reach the form and to see that it
    // has gone.
    BillOfMaterialFormPage *form() const
    {
        return app->window().findChild<BillOfMaterialFormPage *>();
    }
    // Counts requests for the list address alone, each match adding one. Tests compare it with an
    // earlier count, as launching the application already loads the list.
    int bomLoads() const
    {
        int loads = 0;
        for (const auto &r : f->server->requests())
            loads += r.path == QLatin1String("/api/bom/get_all");
        return loads;
    }
    bool idle()
    {
        // The veil is shown while the window waits for the server; false means that it was still
        // there when the time ran out.
        return spinUntil([this] { return !app->overlay().isShown(); });
    }
    // Answers the question before typed work is left, as a user does.
    bool answerUnsavedQuestion(const char *button)
    {
        // Without a dialog the answer is false, so the calling test fails on its own line and no
        // null pointer is used.
        QDialog *ask = waitForModal(QStringLiteral("unsavedChangesDialog"));
        if (!ask)
            return false;
        QTest::mouseClick(ask->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        return true;
    }
    // Opens a new bill and types a valid one with one row, as a user would.
    bool typeNewBill()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        // The item code is matched against the products loaded under the veil, so typing waits
        // until it has gone.
        if (!spinUntil([this] { return form() != nullptr; }) || !idle())
            return false;
        // Set in one go. The unit is not typed at all, because it follows from the product.
        find<QLineEdit>(QStringLiteral("itemCodeBox"))->setText(QStringLiteral("FG-PANDESAL"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("quantityBox")), QStringLiteral("2"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseWeightBox")), QStringLiteral("1"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));
        QTest::mouseClick(find<QPushButton>(QStringLiteral("addRowButton")), Qt::LeftButton);
        QDialog *rowForm = waitForModal(QStringLiteral("bomRowForm"));
        // The row form loads its own choices, so it has to settle as well before a component can
        // be matched.
        if (!rowForm || !idle())
            return false;
        rowForm->findChild<QLineEdit *>(QStringLiteral("rowItemCodeBox"))
            ->setText(QStringLiteral("RM-SALT"));
        QTest::keyClicks(
            rowForm->findChild<QLineEdit *>(QStringLiteral("rowQuantityBox")), QStringLiteral("3"));
        QTest::mouseClick(
            rowForm->findChild<QPushButton *>(QStringLiteral("rowSubmitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        // The row is added once the confirming dialog is gone, which a
        // nested event loop alone does not finish.
        for (int waited = 0; waited < 5000; waited += 10) {
            // An enabled button is the sign that the row has arrived, since a bill without rows
            // cannot be submitted. The loop gives up after about five seconds.
            if (find<QPushButton>(QStringLiteral("submitButton"))->isEnabled())
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private Q_SLOTS:
    // Several windows are opened and closed in one process; closing the last one would otherwise
    // ask the application to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        setUpBackend(std::chrono::seconds(4)); // short, for the server that never answers
        // Qt Test runs the slots on one object, so whatever the previous test left in these
        // members has to go before the application starts.
        saves.clear();
        saveFault.reset();
        listFault.reset();
        holdSaves = false;
        f->server->setHandler([this](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/auth/login")) {
                saveFault.reset(); // the new token is good
                // The token given here is the one a save sent again after signing in must carry.
                return CannedReply::json("{\"data\": " + user + ", \"token\": \"renewed\"}");
            }
            // Has to stand before the branch for saves, because this address begins with
            // "/api/bom/" too and would be recorded as a save there.
            if (request.path == QLatin1String("/api/bom/get_all"))
                return listFault ? *listFault : CannedReply::json(bills(25));
            if (request.path == QLatin1String("/api/item/getall"))
                return CannedReply::json(products);
            if (request.path == QLatin1String("/api/item/uom/getall"))
                return CannedReply::json(
                    R"({"data": [{"code": "KG"}, {"code": "G"}, {"code": "PC"}]})");
            if (request.path.startsWith(QLatin1String("/api/bom/"))) {
                // A faulty save returns before it is recorded, while a held one is recorded first.
                // So saves lists what the server took in, whether or not it has answered.
                if (saveFault)
                    return *saveFault;
                saves << request;
                return holdSaves ? CannedReply::held()
                                 : CannedReply::json(R"({"message": "Saved"})");
            }
            return CannedReply::json(R"({"data": [], "pagination": null})");
        });
        storeSignedInUser(user);
        QVERIFY(launchApp(QStringLiteral("bom")));
        // Of the 25 bills a page shows 10, so ten rows mean that the first load has arrived.
        QTRY_COMPARE(list()->rowCount(), 10);
    }

    void cleanup() { tearDownApp(); }

    void listPagesSearchesAndRefreshes()
    {
        auto *pager = find<GridPager>(QStringLiteral("pager"));
        // 25 bills at 10 a page give three pages, the last with 5 rows from FG-21 on.
        QCOMPARE(pager->pages(), 3);
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton3")), Qt::LeftButton);
        QCOMPARE(list()->rowCount(), 5);
        QCOMPARE(list()->index(0, 0).data().toString(), QStringLiteral("FG-21"));
        auto *sizes = find<QComboBox>(QStringLiteral("rowsPerPageBox"));
        // Setting the index in code does not emit activated(), which Qt keeps for a user's choice,
        // so the signal is sent by hand. The third entry stands for 30 rows a page.
        sizes->setCurrentIndex(2);
        Q_EMIT sizes->activated(2);
        QCOMPARE(list()->rowCount(), 25);
        QCOMPARE(list()->index(0, 3).data().toString(), QStringLiteral("1.50"));

        auto *search = find<QLineEdit>(QStringLiteral("bomSearchBox"));
        QTest::keyClicks(search, QStringLiteral("fg-1"));
        QCOMPARE(list()->rowCount(), 25); // typing alone sends nothing
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(list()->rowCount(), 11); // FG-1 and FG-10 to FG-19, all on one page of 30
        // Taken after the search, so the one extra load is due to the refresh.
        const int loads = bomLoads();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QTRY_COMPARE(bomLoads(), loads + 1);
        QTRY_COMPARE(search->text(), QString()); // emptied with the answer
        // All 25 bills are back, and they still fit on one page because the refresh keeps the
        // chosen page size.
        QTRY_COMPARE(find<GridPager>(QStringLiteral("pager"))->pages(), 1);
    }

    void arrowOpensTheBillShownAfterSorting()
    {
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        view->sortByColumn(1, Qt::DescendingOrder);
        // Read after the sort, so the opened bill is compared with what stands in the top row now
        // and not with the first one the server sent.
        const QString shown = list()->index(0, 0).data().toString();
        view->setCurrentIndex(list()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QCOMPARE(form()->args().selectedBoMObj->itemCode, shown);
        QCOMPARE(
            find<QPushButton>(QStringLiteral("submitButton"))->text(), QStringLiteral("Update"));
    }

    // A cell's text can be selected and copied; what is typed there goes nowhere.
    void cellTextIsSelectableNotEditable()
    {
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        const QModelIndex cell = list()->index(0, 3);
        const QString shown = cell.data().toString();
        const QRect rect = view->visualRect(cell);
        // As a mouse double click arrives: a click, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        auto *text = view->findChild<QLineEdit *>(QStringLiteral("selectableCellText"));
        QTRY_VERIFY(text && text->isVisible());
        QVERIFY(text->isReadOnly());
        // The whole text is selected as soon as the field opens, ready to be copied.
        QCOMPARE(text->selectedText(), shown);
        QTest::keyClicks(text, QStringLiteral("99"));
        // Return commits an ordinary cell editor, so the unchanged cell afterwards shows that
        // nothing is written back.
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(list()->index(0, 3).data().toString(), shown);
        QVERIFY(!form()); // no editor opened either
    }

    void newBillFromEmptyFormToSavedList()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        auto *submit = find<QPushButton>(QStringLiteral("submitButton"));
        QCOMPARE(submit->text(), QStringLiteral("Add"));
        QVERIFY(!submit->isEnabled());
        // The empty item code keeps the button disabled but brings no message until something has
        // been typed.
        QCOMPARE(find<QLabel>(QStringLiteral("itemCodeMessage"))->text(), QString());

        auto *itemCode = find<QLineEdit>(QStringLiteral("itemCodeBox"));
        QTest::keyClicks(itemCode, QStringLiteral("fg-pandesal")); // case only: not a product
        QCOMPARE(find<QLabel>(QStringLiteral("itemCodeMessage"))->text(),
            QStringLiteral("Invalid Item Code"));
        // The unit comes from the matched product; without a match it stays empty.
        QCOMPARE(find<QLineEdit>(QStringLiteral("uomBox"))->text(), QString());
        itemCode->setText(QStringLiteral("FG-PANDESAL"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("uomBox"))->text(), QStringLiteral("PC"));
        QCOMPARE(find<QLabel>(QStringLiteral("itemCodeMessage"))->text(), QString());

        // Pasted: no leading amount, so nothing is kept; typed, the third decimal goes.
        find<QLineEdit>(QStringLiteral("quantityBox"))->setText(QStringLiteral("-1.234"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("quantityBox"))->text(), QString());
        // Keys are judged one by one, so the text grows to "1.23" and the 4 is refused.
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("quantityBox")), QStringLiteral("1.234"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("quantityBox"))->text(), QStringLiteral("1.23"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseWeightBox")), QStringLiteral("2.5"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));
        QVERIFY(!submit->isEnabled()); // no rows yet

        QTest::mouseClick(find<QPushButton>(QStringLiteral("addRowButton")), Qt::LeftButton);
        QDialog *rowForm = waitForModal(QStringLiteral("bomRowForm"));
        QVERIFY(rowForm);
        QVERIFY(idle());
        auto *rowItem = rowForm->findChild<QLineEdit *>(QStringLiteral("rowItemCodeBox"));
        auto *add = rowForm->findChild<QPushButton *>(QStringLiteral("rowSubmitButton"));
        QCOMPARE(rowForm->findChild<QLabel *>(QStringLiteral("rowItemCodeMessage"))->text(),
            QStringLiteral("Invalid item code."));
        QTest::keyClicks(rowItem, QStringLiteral("FG-CAKE")); // a finished product is no component
        QVERIFY(!add->isEnabled());
        // Replaces the refused code as a whole, and the unit of the matched component follows.
        rowItem->setText(QStringLiteral("RM-FLOUR"));
        QCOMPARE(rowForm->findChild<QLineEdit *>(QStringLiteral("rowUnitBox"))->text(),
            QStringLiteral("KG"));
        // The letter is dropped, leaving 12, which is sent as 12.0 further down.
        QTest::keyClicks(rowForm->findChild<QLineEdit *>(QStringLiteral("rowQuantityBox")),
            QStringLiteral("12a"));
        QVERIFY(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        // The row appears once the confirming dialog has closed, so its arrival is waited for
        // before the button is looked at.
        QTRY_COMPARE(find<QTableView>(QStringLiteral("bomRowsTable"))->model()->rowCount(), 1);
        QTRY_VERIFY(submit->isEnabled());

        // Taken right before the save, so the single extra load at the end is the one that follows
        // it.
        const int loads = bomLoads();
        QTest::mouseClick(submit, Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QTRY_COMPARE(saves.size(), 1);
        QCOMPARE(saves.first().method + ' ' + saves.first().path.toUtf8(),
            QByteArray("POST /api/bom/new"));
        // Bill and row are new, so the row's ids are null. The quantity is the filtered 1.23, the
        // unit the product's, and the boxes left empty go out as null.
        QCOMPARE(saves.first().body,
            QByteArray(
                R"({"header":{"item_code":"FG-PANDESAL","quantity":1.23,"uom":"PC","base_uom":"KG",)"
                R"("base_weight":2.5,"dw_pc_unbake":null,"dw_pc_baked":null,"premix_code":"","tdw":null},)"
                R"("rows":[{"id":null,"bom_id":null,"item_code":"RM-FLOUR","quantity":12.0,"uom":"KG","isRemoved":false}]})"));
        QDialog *success = waitForModal(QStringLiteral("successMessageDialog"));
        QVERIFY(success);
        pressOk(success);
        QTRY_VERIFY(!form());
        QTRY_COMPARE(bomLoads(), loads + 1);
    }

    // However the success dialog is closed, the form is done: one POST, back
    // on the reloaded list, the bill named by its item code.
    void aSavedBillIsSentOnce_data()
    {
        QTest::addColumn<QString>("close");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Esc") << "escape";
        QTest::newRow("close control") << "close";
    }

    void aSavedBillIsSentOnce()
    {
        QFETCH(QString, close);
        // Put there so that the empty box at the end shows the return to a freshly loaded list.
        find<QLineEdit>(QStringLiteral("bomSearchBox"))->setText(QStringLiteral("FG-1"));
        QVERIFY(typeNewBill());
        const int loads = bomLoads();
        auto *submit = find<QPushButton>(QStringLiteral("submitButton"));
        QTest::mouseClick(submit, Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QDialog *success = waitForModal(QStringLiteral("successMessageDialog"));
        QVERIFY(success);
        // The bill is named by its item code, with the server's own message on the second line.
        QCOMPARE(success->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
            QStringLiteral("Bill of materials FG-PANDESAL saved.\nSaved"));
        QVERIFY(!submit->isEnabled()); // nothing to send twice while the dialog shows
        if (close == QLatin1String("ok"))
            pressOk(success);
        else if (close == QLatin1String("enter"))
            QTest::keyClick(success, Qt::Key_Return);
        else if (close == QLatin1String("escape"))
            QTest::keyClick(success, Qt::Key_Escape);
        else
            success->close();
        QTRY_VERIFY(!form());
        QTRY_COMPARE(bomLoads(), loads + 1);
        // Leaves time for a second save to show up; counting at once could miss one that closing
        // the dialog had set off.
        QTest::qWait(50);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(find<QLineEdit>(QStringLiteral("bomSearchBox"))->text(), QString());
    }

    void leavingAskedOnlyWhenSomethingWouldBeLost()
    {
        // Untouched: back leaves at once.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        QTRY_VERIFY(form());
        // Nothing has been typed yet, and the choices loaded into the form must not count as a
        // change.
        QVERIFY(idle());
        auto *back = find<QToolButton>(QStringLiteral("backButton"));
        QCOMPARE(back->text(), QStringLiteral("Back"));
        QVERIFY(back->isVisible());
        back->click();
        QTRY_VERIFY(!form());

        // Typed: asked; "No" keeps everything, "Yes" leaves.
        QVERIFY(typeNewBill());
        find<QToolButton>(QStringLiteral("backButton"))->click();
        QVERIFY(answerUnsavedQuestion("noButton"));
        // The form would close after the dialog, not with it, so a check made at once could pass
        // although the form was about to go.
        QTest::qWait(50);
        QVERIFY(form());
        QCOMPARE(
            find<QLineEdit>(QStringLiteral("itemCodeBox"))->text(), QStringLiteral("FG-PANDESAL"));
        find<QToolButton>(QStringLiteral("backButton"))->click();
        QVERIFY(answerUnsavedQuestion("yesButton"));
        QTRY_VERIFY(!form());
        // Leaving with "Yes" drops the bill; it is not saved on the way out.
        QVERIFY(saves.isEmpty());

        // The pane's "Goods Issue" asks the same; "No" keeps the typed bill.
        QVERIFY(typeNewBill());
        find<QToolButton>(QStringLiteral("goodsIssueItem"))->click();
        QVERIFY(answerUnsavedQuestion("noButton"));
        // The question has to be gone before the pane can be used again, as a modal dialog blocks
        // the window behind it.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(form());
        QCOMPARE(
            find<QLineEdit>(QStringLiteral("itemCodeBox"))->text(), QStringLiteral("FG-PANDESAL"));
        find<QToolButton>(QStringLiteral("goodsIssueItem"))->click();
        QVERIFY(answerUnsavedQuestion("yesButton"));
        QTRY_VERIFY(!form());
        // The form closing is half of it: the screen asked for before the question must be opened
        // too.
        QTRY_VERIFY(app->window().findChild<QWidget *>(QStringLiteral("goodsIssuePage")));
        QVERIFY(saves.isEmpty());
    }

    void rowFormShowsEveryFieldWithoutScrolling()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("addRowButton")), Qt::LeftButton);
        QDialog *rowForm = waitForModal(QStringLiteral("bomRowForm"));
        QVERIFY(rowForm);
        QVERIFY(idle());
        // Ready for typing the item code, though its products' veil came and went.
        QCOMPARE(rowForm->focusWidget(),
            rowForm->findChild<QWidget *>(QStringLiteral("rowItemCodeBox")));
        // The bounds are 600 pixels in width and 60 percent of the window in height; within them
        // the fields have to fit without a scroll bar.
        QVERIFY(rowForm->width() <= 600);
        QVERIFY(rowForm->height() <= int(app->window().height() * 0.6));
        for (const char *name : {"rowItemCodeBox", "rowItemCodeMessage", "rowQuantityBox",
                 "rowQuantityMessage", "rowUnitBox", "rowSubmitButton", "closeButton"}) {
            auto *field = rowForm->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(field, name);
            // Mapped into the dialog's own coordinates, so a field inside a nested container is
            // also caught when it runs over the dialog's edge.
            const QRect shown(field->mapTo(rowForm, QPoint(0, 0)), field->size());
            QVERIFY2(rowForm->rect().contains(shown), name);
        }
        for (auto *bar : rowForm->findChildren<QScrollBar *>())
            QVERIFY(!bar->isVisible());
        // Unlike the item code in the editor, the empty quantity is marked from the start.
        QCOMPARE(rowForm->findChild<QLabel *>(QStringLiteral("rowQuantityMessage"))->text(),
            QStringLiteral("Required field."));

        // Enter in a filled form adds the row, as its button does: it asks first.
        rowForm->findChild<QLineEdit *>(QStringLiteral("rowItemCodeBox"))
            ->setText(QStringLiteral("RM-SALT"));
        auto *quantity = rowForm->findChild<QLineEdit *>(QStringLiteral("rowQuantityBox"));
        QTest::keyClicks(quantity, QStringLiteral("3"));
        QTest::keyClick(quantity, Qt::Key_Return);
        QVERIFY(waitForModal(QStringLiteral("warningMessageDialog")));
    }

    void typingKeepsTheRowsPage()
    {
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        view->setCurrentIndex(list()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        auto *rowsPager = form()->findChild<GridPager *>();
        // The bill brings two rows, and ten more make twelve, one page and a bit. The codes differ
        // because rows with equal codes would be merged into one.
        for (int i = 0; i < 10; ++i)
            form()->bloc().add(BoMEvents::BomRowAdded {{std::nullopt, std::nullopt,
                QStringLiteral("RM-X%1").arg(i), 1, QStringLiteral("KG"), false}});
        QTRY_COMPARE(rowsPager->pages(), 2);
        rowsPager->goToPage(1);
        // Typing changes the state that the form shows; the rows table must not be set back to its
        // first page by it.
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("quantityBox")), QStringLiteral("5"));
        QCOMPARE(rowsPager->currentPage(), 1);
        // Whole rows are selected, one at a time.
        auto *rows = find<QTableView>(QStringLiteral("bomRowsTable"));
        QCOMPARE(rows->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(rows->selectionMode(), QAbstractItemView::SingleSelection);
        // A click beside the gear opens nothing; Ctrl+C copies the current cell.
        const QRect cell = rows->visualRect(rows->model()->index(0, 0));
        // The gear sits in the middle of the cell, so 30 pixels to the right is inside the cell
        // but off the gear.
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, cell.center() + QPoint(30, 0));
        QTest::qWait(50);
        QVERIFY(!app->window().findChild<QMenu *>(QStringLiteral("rowMenu")));
        // The current cell is set to the quantity column, and the clipboard gets the text as
        // shown, "1.00", not the bare 1.
        rows->setCurrentIndex(rows->model()->index(0, 1));
        QTest::keyClick(rows, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1.00"));
    }

    void navigationPaneReachesBothScreens()
    {
        QVERIFY(find<QWidget>(QStringLiteral("billOfMaterialsPage")));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("goodsIssueItem")), Qt::LeftButton);
        QTRY_VERIFY(app->window().findChild<QWidget *>(QStringLiteral("forSapTab")));
        // The old page is waited for until it is gone, so that finding it again after the way back
        // means a newly opened one.
        QTRY_VERIFY(!find<QWidget>(QStringLiteral("billOfMaterialsPage")));
        QTest::mouseClick(find<QToolButton>(QStringLiteral("bomItem")), Qt::LeftButton);
        QTRY_VERIFY(find<QWidget>(QStringLiteral("billOfMaterialsPage")));
        QTRY_COMPARE(list()->rowCount(), 10);
        // The marker slides to the chosen item, 12 px from the pane's edge,
        // and stays clear of the item's icon.
        auto *pane = find<QWidget>(QStringLiteral("navigationPane"));
        auto *marker = find<QWidget>(QStringLiteral("selectionIndicator"));
        auto *item = find<QToolButton>(QStringLiteral("bomItem"));
        const QRect itemRect(item->mapTo(pane, QPoint(0, 0)), item->size());
        // The marker moves with an animation, hence the wait for its final place, 10 pixels below
        // the item's upper edge.
        QTRY_COMPARE(marker->geometry().top(), itemRect.top() + 10);
        QCOMPARE(marker->geometry().left(), 12);
        // The icon is centred, so half of the spare width lies to its left: in an item 80 pixels
        // wide, a 20 pixel icon would begin 30 pixels in.
        const int iconLeft = itemRect.left() + (item->width() - item->iconSize().width()) / 2;
        QVERIFY2(marker->geometry().right() < iconLeft, qPrintable(QString::number(iconLeft)));
    }

    void existingBillUpdatesWithRemovedRows()
    {
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton1")), Qt::LeftButton);
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        view->setCurrentIndex(list()->index(1, 0)); // FG-2 has no base unit
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        QCOMPARE(find<QLabel>(QStringLiteral("baseUomMessage"))->text(),
            QStringLiteral("Invalid base uom"));
        // Enabled in spite of the message: an opened bill starts as valid, and its inputs are
        // judged with the first change.
        QVERIFY(find<QPushButton>(QStringLiteral("submitButton"))->isEnabled());
        // Bill 2 has quantity 2, shown with two decimals.
        QCOMPARE(find<QLineEdit>(QStringLiteral("quantityBox"))->text(), QStringLiteral("2.00"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));

        auto *rows = find<QTableView>(QStringLiteral("bomRowsTable"));
        QCOMPARE(rows->model()->rowCount(), 2);
        rows->setCurrentIndex(rows->model()->index(0, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QMenu *menu = nullptr;
        // The search sits inside the condition so that it is repeated until the menu exists; the
        // inner brackets mark the assignment as meant.
        QTRY_VERIFY((menu = app->window().findChild<QMenu *>(QStringLiteral("rowMenu"))));
        menu->findChild<QAction *>(QStringLiteral("removeRow"))->trigger();
        QDialog *warning = waitForModal(QStringLiteral("warningMessageDialog"));
        QCOMPARE(warning->findChild<QLabel *>(QStringLiteral("dialogContent"))->text(),
            QStringLiteral("Are you sure you want to remove this row?"));
        pressOk(warning);
        // The table hides the removed row, but the request below still carries it, marked, so that
        // the server can delete it.
        QTRY_COMPARE(rows->model()->rowCount(), 1);

        QTest::mouseClick(find<QPushButton>(QStringLiteral("submitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QTRY_COMPARE(saves.size(), 1);
        QCOMPARE(saves.first().method + ' ' + saves.first().path.toUtf8(),
            QByteArray("PUT /api/bom/update/2"));
        // Row 102 is the flour row of bill 2. It goes out with its ids and values unchanged except
        // for the mark.
        QVERIFY(saves.first().body.contains(
            R"({"id":102,"bom_id":2,"item_code":"RM-FLOUR","quantity":2.0,"uom":"KG","isRemoved":true})"));
        QVERIFY(saves.first().body.contains(R"("base_uom":"KG")"));
    }

    // Values a grid rounds half up on their decimal digits (0.045 shows
    // 0.05) show the same in the editor and the row form, and an Update that
    // touched nothing sends each exactly as it was read.
    void untouchedValuesAreSentAsRead()
    {
        // A good answer this time: a list of one bill, in which four values have a 5 as their
        // third decimal.
        listFault = CannedReply::json(R"({"data": [{"id": 1, "item_code": "FG-ROLL",
            "quantity": 1, "uom": "PC", "base_weight": 1, "base_uom": "KG",
            "dw_pc_unbake": 0.155, "dw_pc_baked": 0.045, "tdw": 0.105,
            "rows": [{"id": 101, "bom_id": 1, "item_code": "RM-FLOUR", "quantity": 0.075,
                "uom": "KG"}]}]})");
        QTest::mouseClick(find<QPushButton>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QTRY_COMPARE(list()->index(0, 0).data().toString(), QStringLiteral("FG-ROLL"));
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        view->setCurrentIndex(list()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        // These values have no exact binary form, so rounding the stored number could go either
        // way. Going by the decimal digits, 0.045, 0.155 and 0.105 become 0.05, 0.16 and 0.11.
        QCOMPARE(find<QLineEdit>(QStringLiteral("bakedBox"))->text(), QStringLiteral("0.05"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("unbakeBox"))->text(), QStringLiteral("0.16"));
        QCOMPARE(find<QLineEdit>(QStringLiteral("totalDwBox"))->text(), QStringLiteral("0.11"));

        // The row opened with Edit and confirmed with Update, nothing typed.
        auto *rows = find<QTableView>(QStringLiteral("bomRowsTable"));
        rows->setCurrentIndex(rows->model()->index(0, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = app->window().findChild<QMenu *>(QStringLiteral("rowMenu"))));
        menu->findChild<QAction *>(QStringLiteral("editRow"))->trigger();
        QDialog *rowForm = waitForModal(QStringLiteral("bomRowForm"));
        QVERIFY(rowForm);
        QVERIFY(idle());
        QCOMPARE(rowForm->findChild<QLineEdit *>(QStringLiteral("rowQuantityBox"))->text(),
            QStringLiteral("0.08"));
        // The box shows 0.08 while the row holds 0.075. Confirming without typing must not put the
        // shown number in place of the held one.
        QTest::mouseClick(
            rowForm->findChild<QPushButton *>(QStringLiteral("rowSubmitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        // The submit button behind cannot be clicked until both the question and the row form are
        // closed.
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QTest::mouseClick(find<QPushButton>(QStringLiteral("submitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QTRY_COMPARE(saves.size(), 1);
        const QByteArray body = saves.first().body;
        // The keys are included in the search, so a right number under a wrong name would fail as
        // well.
        for (const char *sent : {R"("dw_pc_unbake":0.155)", R"("dw_pc_baked":0.045)",
                 R"("tdw":0.105)", R"("quantity":0.075)"})
            QVERIFY2(body.contains(sent), body.constData());
    }

    // What the form shows: every field and every cell of the rows.
    QStringList formShown() const
    {
        // The header boxes come first, then the rows cell by cell. Removed rows are not in the
        // model, so a removed row that came back would change the list.
        QStringList shown;
        for (const char *box : {"itemCodeBox", "quantityBox", "uomBox", "baseWeightBox",
                 "baseUomBox", "unbakeBox", "bakedBox", "totalDwBox"})
            shown << find<QLineEdit>(QLatin1String(box))->text();
        QAbstractItemModel *rows = find<QTableView>(QStringLiteral("bomRowsTable"))->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            for (int column = 0; column < rows->columnCount(); ++column)
                shown << rows->index(row, column).data().toString();
        return shown;
    }

    void failedSaveKeepsTheTypedBill_data()
    {
        QTest::addColumn<CannedReply>("reply");
        // Looked for inside the shown text without regard to case. An empty one is contained in
        // any text, so the reset case asks merely that some message is shown.
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("mayBeSaved"); // no answer: the server may have recorded it
        QTest::newRow("500 plain") << CannedReply::text("oops", 500, "Internal Server Error")
                                   << "Error Code 500: Internal Server Error" << false;
        QTest::newRow("503 with a message")
            << CannedReply::json(R"({"message": "Down for baking"})", 503, "Unavailable")
            << "Down for baking" << false;
        QTest::newRow("reset mid-body") << CannedReply::resetMidBody() << "" << true;
        // The server did answer here, though unreadably, so this does not count as a save of
        // unknown outcome.
        QTest::newRow("not JSON under a JSON type")
            << CannedReply::json("<html>Gateway</html>") << "malformed" << false;
        // Ends through the four-second limit set in init().
        QTest::newRow("never answers") << CannedReply::silent() << "Connection timed out" << true;
    }

    void failedSaveKeepsTheTypedBill()
    {
        QFETCH(CannedReply, reply);
        QFETCH(QString, message);
        QFETCH(bool, mayBeSaved);
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        // The second bill has no base unit, so the typed "KG" is a real change that a failure
        // could lose.
        view->setCurrentIndex(list()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));
        find<QLineEdit>(QStringLiteral("baseWeightBox"))->setText(QStringLiteral("3.75"));
        auto *rows = find<QTableView>(QStringLiteral("bomRowsTable"));
        rows->setCurrentIndex(rows->model()->index(0, 0));
        QTest::keyClick(rows, Qt::Key_Return);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = app->window().findChild<QMenu *>(QStringLiteral("rowMenu"))));
        menu->findChild<QAction *>(QStringLiteral("removeRow"))->trigger();
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QTRY_COMPARE(rows->model()->rowCount(), 1);
        // Taken after the last edit and before the save, so it holds the typed values and the
        // shortened list of rows.
        const QStringList typed = formShown();

        saveFault = reply;
        const int loads = bomLoads();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("submitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        // Waits up to 15 seconds, well beyond the limit after which an unanswered save is given
        // up.
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"), false, 15000);
        QVERIFY(error);
        const QString shown = error->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
        QVERIFY2(
            !shown.isEmpty() && shown.contains(message, Qt::CaseInsensitive), qPrintable(shown));
        QCOMPARE(shown.contains(QStringLiteral(
                     "The bill may have been saved. Check the list before adding it again.")),
            mayBeSaved);
        // Without an answer the list behind is reloaded, to be checked.
        if (mayBeSaved)
            QTRY_COMPARE(bomLoads(), loads + 1);
        QTRY_VERIFY(!app->overlay().isShown());
        // Counted once the veil has gone: one more load when the outcome is unknown, none when the
        // server answered.
        QCOMPARE(bomLoads(), loads + (mayBeSaved ? 1 : 0));
        pressOk(error);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(form());
        // Compared after the error is closed, since the closing must not reset the form either.
        QCOMPARE(formShown(), typed);

        // The next good answer saves exactly what was typed.
        saveFault.reset();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("submitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        // The failed attempt was not recorded, so the one entry is the second attempt.
        QTRY_COMPARE(saves.size(), 1);
        QVERIFY(saves.first().body.contains(R"("base_uom":"KG","base_weight":3.75)"));
        // The removal has outlived the failure too, not just the typed text.
        QVERIFY(saves.first().body.contains(
            R"("item_code":"RM-FLOUR","quantity":2.0,"uom":"KG","isRemoved":true)"));
        QVERIFY(waitForModal(QStringLiteral("successMessageDialog")));
    }

    // Esc on the veil calls off a running load: no error, the list stays as
    // it was. A save that has left cannot be called off: the veil says to
    // wait, and the server's answer is what the form shows.
    void escapeCallsOffLoadsButNotSaves()
    {
        auto waitForVeil = [this] {
            // Waited for with qWait: the save starts from a dialog's outcome,
            // which a nested event loop alone does not deliver.
            for (int waited = 0; !app->overlay().isShown() && waited < 5000; waited += 10)
                QTest::qWait(10);
            return app->overlay().isShown();
        };
        auto *pager = find<GridPager>(QStringLiteral("pager"));
        // The last page is chosen because a list that had been reset would show: it would be back
        // on page 0 with FG-1 on top.
        QTest::mouseClick(find<QPushButton>(QStringLiteral("pageButton3")), Qt::LeftButton);
        listFault = CannedReply::silent();
        QTest::mouseClick(find<QPushButton>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QVERIFY(waitForVeil());
        QTest::keyClick(&app->overlay(), Qt::Key_Escape);
        // Two seconds are less than the four after which an unanswered call ends by itself, so it
        // is Esc that lifts the veil.
        QVERIFY(spinUntil([this] { return !app->overlay().isShown(); }, 2000));
        // An error dialog would appear slightly later, so it is given time before its absence is
        // checked.
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(pager->currentPage(), 2);
        QCOMPARE(list()->index(0, 0).data().toString(), QStringLiteral("FG-21"));
        listFault.reset();

        QTest::mouseClick(find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        find<QLineEdit>(QStringLiteral("itemCodeBox"))->setText(QStringLiteral("FG-PANDESAL"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("quantityBox")), QStringLiteral("2"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseWeightBox")), QStringLiteral("3.75"));
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));
        // Added through the bloc directly, which spares the row form and its question.
        form()->bloc().add(BoMEvents::BomRowAdded {{std::nullopt, std::nullopt,
            QStringLiteral("RM-FLOUR"), 1, QStringLiteral("KG"), false}});
        auto *submit = find<QPushButton>(QStringLiteral("submitButton"));
        QTRY_VERIFY(submit->isEnabled());
        holdSaves = true; // the server records the bill, then is slow to say so
        QTest::mouseClick(submit, Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QVERIFY(waitForVeil());
        // The request is recorded before its answer is held back, so from here on the server has
        // the bill while the form is still waiting.
        QTRY_COMPARE(saves.size(), 1);
        QCOMPARE(app->overlay().accessibleDescription(),
            QStringLiteral("Saving. Wait for the server's answer."));
        QTest::keyClick(&app->overlay(), Qt::Key_Escape);
        // Time for Esc to take effect if it did anything; the veil must still be there afterwards.
        QTest::qWait(300);
        QVERIFY(app->overlay().isShown());
        QVERIFY(!QApplication::activeModalWidget());
        // The held answer is let go now, and the form reports it as it would a quick one.
        f->server->answerHeld(0, CannedReply::json(R"({"message": "Saved"})"));
        QVERIFY(waitForModal(QStringLiteral("successMessageDialog")));
        QVERIFY(!submit->isEnabled()); // the same bill is never added twice
        QCOMPARE(saves.size(), 1);
    }

    // A save that meets an expired sign-in is sent again after the user
    // signs in over the editor; the typed bill is never lost.
    void expiredSignInKeepsTheTypedBill()
    {
        auto *view = find<QTableView>(QStringLiteral("bomsTable"));
        view->setCurrentIndex(list()->index(1, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(form());
        QVERIFY(idle());
        QTest::keyClicks(find<QLineEdit>(QStringLiteral("baseUomBox")), QStringLiteral("KG"));
        find<QLineEdit>(QStringLiteral("baseWeightBox"))->setText(QStringLiteral("3.75"));
        const QStringList typed = formShown();
        // The test never resets this itself: the handler does so on signing in, so the repeated
        // save finds a working server.
        saveFault = CannedReply::json(R"({"message": "Token expired"})", 401, "Unauthorized");
        QVERIFY(find<QPushButton>(QStringLiteral("submitButton"))->isEnabled());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("submitButton")), Qt::LeftButton);
        pressOk(waitForModal(QStringLiteral("warningMessageDialog")));
        QDialog *again = waitForModal(QStringLiteral("signInAgainDialog"));
        QVERIFY(again);
        // The editor behind the dialog is unchanged while the user is asked for the password.
        QCOMPARE(formShown(), typed);
        again->findChild<QLineEdit *>(QStringLiteral("signInAgainPasswordBox"))
            ->setText(QStringLiteral("secret"));
        QTest::mouseClick(
            again->findChild<QPushButton *>(QStringLiteral("signInAgainSignInButton")),
            Qt::LeftButton);
        // The refused attempt is not in saves, so this is the one sent again after the sign-in.
        QTRY_COMPARE(saves.size(), 1);
        // The new token is used for it, not the one the save first went out with.
        QCOMPARE(saves.first().header("authorization"), QByteArray("Bearer renewed"));
        QVERIFY(saves.first().body.contains(R"("base_weight":3.75)"));
        QVERIFY(waitForModal(QStringLiteral("successMessageDialog")));
    }

    void numberBoxFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("third decimal") << "1.234"
                                       << "1.23";
        // The minus is dropped and the 5 after it kept, as keys are judged singly. A pasted text
        // with a leading minus gives nothing at all.
        QTest::newRow("minus") << "-5"
                               << "5";
        QTest::newRow("letters") << "12a"
                                 << "12";
        // The second point goes, and the 3 then becomes the second decimal.
        QTest::newRow("second point dropped as typed") << "1.2.3"
                                                       << "1.23";
        // The point stays although no digit follows, since otherwise decimals could not be typed.
        QTest::newRow("trailing point") << "12."
                                        << "12.";
        // At most thirteen digits may stand before the point; the next row shows that two decimals
        // still fit behind them.
        QTest::newRow("fourteenth whole digit refused") << "12345678901234"
                                                        << "1234567890123";
        QTest::newRow("decimals after thirteen digits") << "1234567890123.456"
                                                        << "1234567890123.45";
    }

    void numberBoxFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        NumberBox box;
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), kept);
    }

    void numberBoxRefusesAHugePaste()
    {
        NumberBox box;
        QTest::keyClicks(&box, QStringLiteral("12.5"));
        // A text of 1,048,576 nines, far past the thirteen whole digits allowed.
        QApplication::clipboard()->setText(QString(1 << 20, u'9'));
        // Everything is selected, so an accepted paste would replace the 12.5 and be noticed.
        box.selectAll();
        box.paste();
        QCOMPARE(box.text(), QStringLiteral("12.5")); // refused whole, not cut to another number
        QCOMPARE(box.value(), 12.5);
    }

    // A paste keeps the leading part that is an amount, never a number built
    // from scattered digits.
    void numberBoxPaste_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::newRow("range") << ""
                               << "2-3"
                               << "2";
        // The comma ends the amount, so what is kept is 1 and not 1250.75.
        QTest::newRow("grouped thousands") << ""
                                           << "1,250.75"
                                           << "1";
        // Cut after the second decimal, not rounded.
        QTest::newRow("third decimal") << ""
                                       << "12.345"
                                       << "12.34";
        QTest::newRow("nothing usable") << ""
                                        << "abc"
                                        << "";
        QTest::newRow("over a selection") << "7"
                                          << "2-3"
                                          << "2";
        // With nothing to put in its place, the selected text stays and is not deleted.
        QTest::newRow("nothing usable over a selection") << "7"
                                                         << "x"
                                                         << "7";
    }

    void numberBoxPaste()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        NumberBox box;
        // An empty text types no key, so those rows paste into a box never touched.
        QTest::keyClicks(&box, before);
        QApplication::clipboard()->setText(pasted);
        box.selectAll();
        box.paste();
        QCOMPARE(box.text(), kept);
    }

    void droppedKeystrokesReportNothing()
    {
        NumberBox box;
        QTest::keyClicks(&box, QStringLiteral("12"));
        int reports = 0;
        // Connected after the 12 is typed, so the count starts with the keys that are dropped.
        connect(&box, &NumberBox::valueEdited, this, [&] { ++reports; });
        QTest::keyClicks(&box, QStringLiteral("a-"));
        // Moves to the front, so a refused key is tried there too; the 3 typed next is then
        // inserted before the 12.
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClicks(&box, QStringLiteral("x"));
        QCOMPARE(box.text(), QStringLiteral("12"));
        QCOMPARE(reports, 0);
        QTest::keyClicks(&box, QStringLiteral("3"));
        QCOMPARE(box.text(), QStringLiteral("312"));
        QCOMPARE(reports, 1);
    }
};

VELMORA_TEST_MAIN(TestBomPages)
#include "test_bom_pages.moc"
