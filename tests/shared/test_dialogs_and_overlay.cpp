/*
 * Drives the message dialogs, buttons and loading overlay as a user would, with clicks and keys on
 * live widgets. Each test starts from a fresh window shown by init(). A dialog test starts a call
 * that leaves the test function running, finds the modal dialog through openDialog(), reads it,
 * and presses a button by object name. Effects that arrive through the event loop are then polled
 * for. The overlay test instead tracks one overlay through overlapping shows and hides.
 */
#include "app/loading_overlay.h"
#include "shared/custom_buttons.h"
#include "shared/custom_dialog_box.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

// The dialog that is open now, waiting a moment for it to appear.
MessageDialog *openDialog()
{
    // Up to 200 tries, 10 ms apart. qWait keeps the event loop running, so a dialog opened from
    // queued work can still appear.
    for (int waited = 0; waited < 2000; waited += 10) {
        if (auto *dialog = qobject_cast<MessageDialog *>(QApplication::activeModalWidget()))
            return dialog;
        QTest::qWait(10);
    }
    // Ends the whole run, so callers may use the returned pointer without a null check.
    qFatal("no dialog opened");
}

QString contentOf(MessageDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
}

void press(MessageDialog *dialog, const QString &button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
}

} // namespace

class TestDialogsAndOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    // Runs before every test function and every data row. Assigning a new window deletes the
    // previous one with its remaining children, so no dialog or widget parented to it carries
    // over.
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void errorMessageTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given") << std::optional<QString>("Connection timed out")
                               << "Connection timed out";
        // An empty optional, not an empty string, is what selects the fallback text.
        QTest::newRow("absent") << std::optional<QString>() << "Something wrong, please check.";
    }

    void errorMessageTexts()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, shown);
        bool closed = false;
        // The lambda needs a name that outlives the coroutine: the captured references live in the
        // lambda object, and the body still uses them after the await resumes.
        auto watch = [&]() -> QCoro::Task<> {
            auto waiting = CustomDialogBox::errorMessage(window.get(), message);
            co_await std::move(waiting);
            closed = true;
        };
        // The task starts at once and runs to its first suspension, so control comes back here
        // with the dialog pending and `closed` still false.
        auto watching = watch();
        MessageDialog *dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Error Message"));
        QCOMPARE(contentOf(dialog), shown);
        QVERIFY(dialog->maximumWidth() <= 368 && dialog->maximumHeight() <= 756);
        QVERIFY(!closed);
        press(dialog, QStringLiteral("okButton"));
        QTRY_VERIFY(closed);
    }

    void warningRunsItsActionOnlyOnOkAfterClosing()
    {
        int runs = 0;
        bool dialogGoneWhenRun = false;
        // Samples the modal state at the moment of the call, because by the time the test looks
        // again the dialog would be gone either way.
        auto action = [&] {
            ++runs;
            dialogGoneWhenRun = QApplication::activeModalWidget() == nullptr;
        };
        CustomDialogBox::warningMessage(
            window.get(), QStringLiteral("Are you sure you want to proceed?"), action);
        press(openDialog(), QStringLiteral("cancelButton"));
        // That something does not happen cannot be polled for, so a late call gets 50 ms to show
        // itself.
        QTest::qWait(50);
        QCOMPARE(runs, 0);

        CustomDialogBox::warningMessage(
            window.get(), QStringLiteral("Are you sure you want to proceed?"), action);
        MessageDialog *dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Warning"));
        press(dialog, QStringLiteral("okButton"));
        // Exactly 1 also confirms that the cancelled dialog added nothing in the meantime.
        QTRY_COMPARE(runs, 1);
        QVERIFY(dialogGoneWhenRun);

        CustomDialogBox::successMessage(window.get(), QStringLiteral("Saved"), action);
        dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Success Message"));
        QCOMPARE(contentOf(dialog), QStringLiteral("Saved"));
        press(dialog, QStringLiteral("okButton"));
        QTRY_COMPARE(runs, 2);
    }

    void buttonsWithoutActionIgnoreInput()
    {
        int presses = 0;
        // Both buttons are locals with the window as parent. They are destroyed on return, before
        // init() replaces the window, and so are not deleted twice.
        CustomFilledButton idle(QStringLiteral("Update SAP"), nullptr, window.get());
        CustomButton copy(
            QStringLiteral("Copy"), [&] { ++presses; }, window.get());
        QCOMPARE(idle.objectName(), QStringLiteral("updateSapButton"));
        QCOMPARE(idle.accessibleName(), QStringLiteral("Update SAP"));
        QVERIFY(!idle.isEnabled());
        QCOMPARE(copy.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&copy, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // Giving the button an action must also enable it, or the click would be dropped. The step
        // of 10 tells the two buttons apart: 1 from the copy button plus 10 makes 11.
        idle.setOnPressed([&] { presses += 10; });
        QTest::mouseClick(&idle, Qt::LeftButton);
        QCOMPARE(presses, 11);
    }

    void overlayNestsAndBlocksInput()
    {
        int presses = 0;
        CustomButton button(
            QStringLiteral("Copy"), [&] { ++presses; }, window.get());
        auto *edit = new QLineEdit(window.get());
        edit->move(0, 100);
        button.show();
        edit->show();
        LoadingOverlay overlay(window.get());

        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(&overlay);
        QCOMPARE(spoken->role(), QAccessible::ProgressBar);
        QVERIFY(!spoken->state().busy);
        overlay.show();
        overlay.show(); // two calls overlap
        QVERIFY(overlay.isVisible());
        QVERIFY(spoken->state().busy); // what a screen reader hears while it is up
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Loading"));
        QCOMPARE(overlay.geometry(), window->rect());
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        // A hit test at the button's centre shows which widget a real pointer would reach there.
        QWidget *under = window->childAt(button.geometry().center());
        QCOMPARE(under, &overlay);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(edit->text(), QString());

        // Two shows need two hides: the first leaves one outstanding, the second none. The surplus
        // hide further down must not count as minus one, or the following show would only bring
        // the balance back to zero.
        overlay.hide();
        QVERIFY(overlay.isVisible()); // the other call is still running
        overlay.hide();
        QVERIFY(!overlay.isVisible());
        QVERIFY(!spoken->state().busy);
        overlay.hide(); // an extra hide does not leave the next show hidden
        overlay.show();
        QVERIFY(overlay.isVisible());
        overlay.hide();
        QVERIFY(!overlay.isVisible());
        QVERIFY(window->childAt(button.geometry().center()) != &overlay);
    }
};

QTEST_MAIN(TestDialogsAndOverlay)
#include "test_dialogs_and_overlay.moc"
