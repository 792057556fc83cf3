/*
 * Drives the client's screens through key presses and clicks and fails when a widget in the Tab
 * chain lacks a spoken name or description, or when Tab visits widgets in the wrong order. One
 * demo server process serves the whole run, while each test builds its own client with its own
 * credential store. Every screen follows the same path: open it, wait until it is ready, collect
 * its gaps, then close it before the next step. The steps of a test build on each other, so their
 * order matters.
 */
#include "demo_client.h"
#include "demo_server_process.h"
#include "features/goods_issue/presentation/for_sap_tab.h"
#include "modal_dialogs.h"
#include "test_main.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QTableView>
#include <QUuid>
#include <QtTest>

namespace {

// A QLineEdit with the object name usernameBox becomes QLineEdit "usernameBox"; a widget without
// an object name shows empty quotes.
QString describe(const QWidget *widget)
{
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

// What a screen reader would have to say nothing about: every widget of
// `root` that Tab can reach without an accessible name or description, and
// a dialog whose accessible name is not its title.
QStringList accessibilityGaps(QWidget *root)
{
    QStringList gaps;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    // findChildren() searches the whole tree below root but leaves out root itself, which is
    // needed for the title check.
    widgets.prepend(root);
    for (QWidget *widget : widgets) {
        // Skips what is hidden inside root, such as a closed panel. Such parts are covered only if
        // the check runs again once they are open.
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
        // Combo boxes on Linux speak their current text as the name, so the
        // name given to the widget counts as well.
        const QString name = !widget->accessibleName().isEmpty()
            ? widget->accessibleName()
            : (face ? face->text(QAccessible::Name).trimmed() : QString());
        // Comes before the focus test because a dialog usually takes no Tab focus itself. A window
        // titled "About" with the accessible name "Info" is reported; one without a title is not
        // compared.
        if (widget->isWindow() && !widget->windowTitle().isEmpty() && name != widget->windowTitle())
            gaps << describe(widget) + QStringLiteral(": name is not the title");
        // TabFocus is a single bit, so StrongFocus passes this test and ClickFocus does not. A
        // widget with a focus proxy hands its focus on, so it is not the one a screen reader
        // announces. Disabled widgets are still checked, since they may be enabled later.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        // A missing name ends the check for this widget, so it is listed once and not a second
        // time for its description.
        if (name.isEmpty())
            gaps << describe(widget) + QStringLiteral(": no name");
        else if (widget->accessibleDescription().isEmpty()
            && face->text(QAccessible::Description).trimmed().isEmpty())
            gaps << describe(widget) + QStringLiteral(" (") + name
                    + QStringLiteral("): no description");
    }
    return gaps;
}

// Where Tab takes the focus, starting at `start`, for `steps` presses.
QStringList tabOrderFrom(QWidget *start, int steps)
{
    // The window must be active before this call; otherwise the application has no focus widget to
    // send Tab to.
    start->setFocus(Qt::TabFocusReason);
    // The start is listed without a key press, so the result has steps + 1 names: 2 presses give
    // 3.
    QStringList visited {start->objectName()};
    for (int i = 0; i < steps; ++i) {
        // Each press goes to the widget that has the focus now, not to start, so the presses walk
        // along the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                : QString());
    }
    return visited;
}

} // namespace

// A macro and not a function, because QVERIFY2 returns from the function it stands in: inside a
// helper, a failure would end the helper and let the test run on. All gaps are joined into one
// message, so a single run lists them all.
#define VERIFY_NO_GAPS(root)                                                                       \
    do {                                                                                           \
        const QStringList gaps = accessibilityGaps(root);                                          \
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QLatin1String("\n"))));                      \
    } while (false)

// Walks every screen and dialog of the client offscreen against the demo server.
class TestAccessibility : public QObject
{
    Q_OBJECT

    // A credential store of its own for each client, so no test starts signed in.
    static QString freshService()
    {
        return QStringLiteral("velmora-a11y-") + QUuid::createUuid().toString(QUuid::Id128);
    }
    // Created in initTestCase() and shared by the tests, so what one test changes on the server is
    // there for the next.
    std::unique_ptr<DemoServerProcess> server;

private Q_SLOTS:
    void initTestCase()
    {
        // Each client's window goes away at the end of its test, and closing the last one would
        // otherwise tell the application to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        server = std::make_unique<DemoServerProcess>();
        // When this fails in initTestCase(), Qt Test runs none of the test functions.
        QVERIFY(server->isReady());
    }

    void cleanupTestCase() { server.reset(); }

    void signInAndGoodsIssueScreens()
    {
        DemoClient client(HttpClientSettings::forServer(server->url()), freshService());
        QWidget &window = client.app->window();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        VERIFY_NO_GAPS(&window);

        // The wrong password serves twice: it brings up the error dialog, and it leaves both boxes
        // filled for the Tab check below.
        client.signIn(QStringLiteral("demo"), QStringLiteral("not the password"));
        QDialog *error = waitForModal(QStringLiteral("errorMessageDialog"));
        QVERIFY(error);
        VERIFY_NO_GAPS(error);
        QTest::keyClick(error, Qt::Key_Escape);
        // The main window gets no input while a modal dialog is open, so each dialog must be gone
        // before the next step.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // With both fields filled the button is enabled and next in line.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(tabOrderFrom(client.find(QStringLiteral("usernameBox")), 2),
            QStringList({"usernameBox", "passwordBox", "signInButton"}));

        // keyClicks() adds to the text already there, so the wrong password has to be removed
        // first.
        client.find<QLineEdit>(QStringLiteral("passwordBox"))->clear();
        QTest::keyClicks(
            client.find<QLineEdit>(QStringLiteral("passwordBox")), QStringLiteral("demo"));
        QTest::keyClick(client.find<QLineEdit>(QStringLiteral("passwordBox")), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<ForSapTab *>(), 10000);
        ForSapTab *tab = window.findChild<ForSapTab *>();
        // The tab exists before its data does. Waiting for the fetch and then for the overlay to
        // go lets the check see the finished screen.
        QTRY_COMPARE_WITH_TIMEOUT(tab->fetchBloc().state().status, FetchingStatus::success, 10000);
        QTRY_VERIFY(!client.app->overlay().isShown());
        VERIFY_NO_GAPS(&window);

        auto *grid = client.find<QTableView>(QStringLiteral("goodsIssueGrid"));
        // Back in the main window after a dialog, with the grid focused.
        const auto focusGrid = [&] {
            // Returns the result instead of verifying it here, because QVERIFY's plain return does
            // not fit a lambda that returns a bool. The focus set before activation is kept by the
            // window and takes effect once it is active.
            window.activateWindow();
            grid->setFocus();
            return QTest::qWaitForWindowActive(&window);
        };
        QVERIFY(focusGrid());
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(client.find(QStringLiteral("filterPanel"))->isVisible());
        // Checked a second time because widgets hidden until now were skipped by the first pass.
        VERIFY_NO_GAPS(&window);
        QCOMPARE(tabOrderFrom(client.find(QStringLiteral("startDateBox")), 4),
            QStringList(
                {"startDateBox", "endDateBox", "branchBox", "showResultButton", "clearButton"}));
        QTest::keyClick(client.find(QStringLiteral("startDateBox")), Qt::Key_Return);
        QDialog *picker = waitForModal(QStringLiteral("datePicker"));
        QVERIFY(picker);
        VERIFY_NO_GAPS(picker);
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::keyClick(client.find(QStringLiteral("branchBox")), Qt::Key_Return);
        QDialog *branches = waitForModal(QStringLiteral("branchSelectionDialog"));
        QVERIFY(branches);
        QTRY_VERIFY(!client.app->overlay().isShown());
        VERIFY_NO_GAPS(branches);
        QTest::keyClick(branches, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QVERIFY(focusGrid());
        // Needs at least one row from the demo server; on an empty model this index would be
        // invalid and Return would have no cell to act on.
        grid->setCurrentIndex(grid->model()->index(0, 4));
        QTest::keyClick(grid, Qt::Key_Return);
        QDialog *details = waitForModal(QStringLiteral("goodsIssueDetailsDialog"));
        QVERIFY(details);
        VERIFY_NO_GAPS(details);
        QTest::keyClick(details, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QVERIFY(focusGrid());
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Space on column 0 of the first row has to come before Ctrl+U, which then opens the
        // number dialog.
        QTest::keyClick(grid, Qt::Key_Space);
        QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
        QDialog *sap = waitForModal(QStringLiteral("sapNumberDialog"));
        QVERIFY(sap);
        VERIFY_NO_GAPS(sap);
        QTest::keyClick(sap, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        QVERIFY(focusGrid());
        QTest::keyClick(grid, Qt::Key_F1);
        QDialog *keys = waitForModal(QStringLiteral("shortcutsDialog"));
        QVERIFY(keys);
        VERIFY_NO_GAPS(keys);
        // The about dialog is opened from the shortcuts dialog. The wait after its Escape expects
        // no modal dialog at all, so keys must not be used after this click.
        QTest::mouseClick(
            keys->findChild<QPushButton *>(QStringLiteral("aboutButton")), Qt::LeftButton);
        QDialog *about = waitForModal(QStringLiteral("aboutDialog"));
        QVERIFY(about);
        VERIFY_NO_GAPS(about);
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // The client is a local object, so the test waits for the logout to finish before the end
        // of the scope destroys it.
        client.auth->logout();
        QTRY_VERIFY_WITH_TIMEOUT(!client.auth->isLoggedIn(), 3000);
    }

    void billOfMaterialScreens()
    {
        DemoClient client(HttpClientSettings::forServer(server->url()), freshService());
        client.signIn(QStringLiteral("demo"), QStringLiteral("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(client.app->window().findChild<ForSapTab *>(), 10000);
        // Goes straight to the route by name; this works only once the signed-in screen awaited
        // above is there.
        QVERIFY(client.app->router().navigate(QStringLiteral("bom")));
        QWidget &window = client.app->window();
        QTRY_VERIFY_WITH_TIMEOUT(client.find(QStringLiteral("bomsTable")), 10000);
        QTRY_VERIFY(!client.app->overlay().isShown());
        VERIFY_NO_GAPS(&window);

        QTest::mouseClick(client.find<QPushButton>(QStringLiteral("newButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(client.find(QStringLiteral("addRowButton")), 10000);
        QTRY_VERIFY(!client.app->overlay().isShown());
        VERIFY_NO_GAPS(&window);

        QTest::mouseClick(client.find<QPushButton>(QStringLiteral("addRowButton")), Qt::LeftButton);
        QDialog *row = waitForModal(QStringLiteral("bomRowForm"));
        QVERIFY(row);
        // The row dialog is already open while its products may still be loading, so the check
        // waits for the overlay to go.
        QTRY_VERIFY(!client.app->overlay().isShown());
        VERIFY_NO_GAPS(row);
        QTest::keyClick(row, Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activeModalWidget());

        client.auth->logout();
        QTRY_VERIFY_WITH_TIMEOUT(!client.auth->isLoggedIn(), 3000);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below it.
VELMORA_TEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
