/*
 * Drives message dialogs, buttons and the loading overlay with simulated mouse and key input on a
 * real window, made afresh for each test. The calls that open a dialog return while it is still
 * open, so a test looks it up as the active modal widget, presses a button by object name and then
 * runs the event loop until the outcome shows. The overlay tests cover overlapping calls, where
 * clicks and keys go, which widget gets the focus back, and how much of the window is repainted.
 */
#include "test_main.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/shell/loading_overlay.h"
#include "ui/widgets/custom_buttons.h"

#include <QAccessible>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// The dialog that is open now, waiting a moment for it to appear.
MessageDialog *openDialog()
{
    // Up to 200 rounds of 10 ms, two seconds in all. qWait() runs the event loop, so a dialog that
    // opens from a queued event can still appear.
    for (int waited = 0; waited < 2000; waited += 10) {
        if (auto *dialog = qobject_cast<MessageDialog *>(QApplication::activeModalWidget()))
            return dialog;
        QTest::qWait(10);
    }
    // Ends the program, because QVERIFY can only leave a function that returns nothing, and
    // callers use the result without a null check.
    qFatal("no dialog opened");
}

QString contentOf(MessageDialog *dialog)
{
    return dialog->findChild<QLabel *>(QStringLiteral("dialogContent"))->text();
}

// `button` is an object name such as "okButton" and must exist in the dialog, as the lookup is
// used unchecked.
void press(MessageDialog *dialog, const QString &button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
}

// Notes which parts of it were repainted.
class PaintRecorder : public QWidget
{
public:
    using QWidget::QWidget;
    QList<QRect> painted;

protected:
    // event->rect() bounds the area being repainted, so a whole-window repaint can be told from a
    // small one by its size.
    void paintEvent(QPaintEvent *event) override { painted.append(event->rect()); }
};

} // namespace

class TestDialogsAndOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;

private Q_SLOTS:
    void init()
    {
        // The assignment also destroys the previous test's window together with the children it
        // still owns, so no widget carries over.
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        // Focus and geometry checks depend on a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // A message of a few lines shows whole, in a dialog wide enough for its
    // title and text, at most 368 pixels wide; only a long one scrolls.
    void messageDialogFitsItsText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two lines") << "This bill of materials has changes that are not saved. "
                                      "Leave without saving?"
                                   << false;
        QTest::newRow("one word") << "Saved." << false;
        QTest::newRow("two short lines")
            << "Connection refused\nThe list shown is still the one before the change." << false;
        QTest::newRow("one line that wraps")
            << "The sign-in answer is malformed: \"data\" is missing." << false;
        QTest::newRow("a line and a long one") << "Error Code 500: Internal Server Error\nThe list "
                                                  "shown is still the one before the change."
                                               << false;
        // Laid out with tab stops, which the font measures otherwise than
        // the label lays them out: lines of growing length, the longest
        // near the widest dialog.
        QStringList tabbed;
        // The first line is "A", a tab and one word; the seventh has seven words.
        for (int words = 1; words <= 7; ++words)
            tabbed << QStringLiteral("A\t") + QStringLiteral("word ").repeated(words).trimmed();
        QTest::newRow("lines with tabs") << tabbed.join(u'\n') << false;
        // 400 repeats of 25 characters are 10,000 characters, far more than fits in the 756 pixels
        // a dialog may be high.
        QTest::newRow("a long report")
            << QString("A line of a long report. ").repeated(400) << true;
    }

    void messageDialogFitsItsText()
    {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);
        // The action is empty because this test looks only at the layout and leaves through
        // Cancel.
        CustomDialogBox::warningMessage(window.get(), message, [] {});
        MessageDialog *dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *content = dialog->findChild<QLabel *>(QStringLiteral("dialogContent"));
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        QVERIFY2(dialog->width() >= 300 && dialog->width() <= 368,
            qPrintable(QString::number(dialog->width())));
        // A label narrower than its size hint would have to cut its title.
        QVERIFY(title->width() >= title->sizeHint().width()); // "Warning", not "Wa...ng"
        QVERIFY(dialog->height() <= 756);
        auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogMessage"));
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), scrolls);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        // No line wraps that would not wrap in the widest dialog.
        const QMargins margins = dialog->layout()->contentsMargins();
        // The width left for text in the widest dialog, once the layout's side margins are taken
        // off.
        const int widest = MessageDialog::maximumDialog.width() - margins.left() - margins.right();
        // Equal heights at both widths mean that a wider dialog would save no line. A scrolling
        // text is exempt, since its height is not meant to fit.
        if (!scrolls)
            QCOMPARE(content->heightForWidth(content->width()), content->heightForWidth(widest));
        // Being wide enough is not sufficient: a label shorter than its text needs at this width
        // would lose its last line.
        if (!scrolls)
            QVERIFY2(content->height() >= content->heightForWidth(content->width()),
                qPrintable(QStringLiteral("%1 < %2")
                               .arg(content->height())
                               .arg(content->heightForWidth(content->width()))));
        // Closes the dialog before the next row, whose openDialog() takes whichever message dialog
        // is modal.
        press(dialog, QStringLiteral("cancelButton"));
    }

    void errorMessageTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("given") << std::optional<QString>("Connection timed out")
                               << "Connection timed out";
        // An empty optional stands for an error without a text and brings up the general message.
        QTest::newRow("absent") << std::optional<QString>() << "Something wrong, please check.";
    }

    void errorMessageTexts()
    {
        QFETCH(std::optional<QString>, message);
        QFETCH(QString, shown);
        bool closed = false;
        // errorMessage() gives a task to wait on, not a callback. `closed` is set just after the
        // co_await, so it shows when a waiting caller would go on.
        auto watch = [&]() -> QCoro::Task<> {
            auto waiting = CustomDialogBox::errorMessage(window.get(), message);
            co_await std::move(waiting);
            closed = true;
        };
        // A QCoro task starts at once and runs to its first suspension, so the dialog can be
        // looked for on the next line.
        auto watching = watch();
        MessageDialog *dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Error Message"));
        QCOMPARE(contentOf(dialog), shown);
        QVERIFY(dialog->maximumWidth() <= 368 && dialog->maximumHeight() <= 756);
        // The caller must still be waiting while the dialog is up; without this check a task that
        // finished at once would pass.
        QVERIFY(!closed);
        press(dialog, QStringLiteral("okButton"));
        // The coroutine may resume from the event loop, so the flag is polled.
        QTRY_VERIFY(closed);
    }

    void warningRunsItsActionOnlyOnOkAfterClosing()
    {
        int runs = 0;
        bool dialogGoneWhenRun = false;
        // Notes whether a modal widget is still active at the moment the action runs. None may be,
        // so that an action can open a dialog of its own.
        auto action = [&] {
            ++runs;
            dialogGoneWhenRun = QApplication::activeModalWidget() == nullptr;
        };
        CustomDialogBox::warningMessage(
            window.get(), QStringLiteral("Are you sure you want to proceed?"), action);
        press(openDialog(), QStringLiteral("cancelButton"));
        // A fixed wait gives a wrongly started action time to show. Polling for 0 would succeed at
        // once and prove nothing.
        QTest::qWait(50);
        QCOMPARE(runs, 0);

        CustomDialogBox::warningMessage(
            window.get(), QStringLiteral("Are you sure you want to proceed?"), action);
        MessageDialog *dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Warning"));
        press(dialog, QStringLiteral("okButton"));
        QTRY_COMPARE(runs, 1);
        QVERIFY(dialogGoneWhenRun);

        CustomDialogBox::successMessage(window.get(), QStringLiteral("Saved"), action);
        dialog = openDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Success Message"));
        QCOMPARE(contentOf(dialog), QStringLiteral("Saved"));
        press(dialog, QStringLiteral("okButton"));
        // The count carries on from the warning: one run there and one here make two.
        QTRY_COMPARE(runs, 2);
    }

    // Every way of closing a message dialog ends in one of its buttons'
    // outcomes: Enter is the filled button; Esc and the window's close
    // control are the only button, or the cancelling one of two.
    void everyCloseEndsInAButtonsOutcome_data()
    {
        // `how` is either a button's object name or one of "enter", "escape" and "close".
        // `confirmed` says whether the action must run; error rows have no action, so theirs is
        // not checked.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("success, OK") << "success"
                                     << "okButton" << true;
        QTest::newRow("success, Enter") << "success"
                                        << "enter" << true;
        QTest::newRow("success, Esc") << "success"
                                      << "escape" << true;
        QTest::newRow("success, close control") << "success"
                                                << "close" << true;
        QTest::newRow("warning, OK") << "warning"
                                     << "okButton" << true;
        QTest::newRow("warning, Cancel") << "warning"
                                         << "cancelButton" << false;
        QTest::newRow("warning, Enter") << "warning"
                                        << "enter" << true;
        QTest::newRow("warning, Esc") << "warning"
                                      << "escape" << false;
        QTest::newRow("warning, close control") << "warning"
                                                << "close" << false;
        QTest::newRow("error, Enter") << "error"
                                      << "enter" << true;
        QTest::newRow("error, Esc") << "error"
                                    << "escape" << true;
        QTest::newRow("error, close control") << "error"
                                              << "close" << true;
    }

    void everyCloseEndsInAButtonsOutcome()
    {
        QFETCH(QString, kind);
        QFETCH(QString, how);
        QFETCH(bool, confirmed);
        int runs = 0;
        bool errorClosed = false;
        auto confirm = [&] { ++runs; };
        // Filled for error rows only. Declared out here, the task outlives the branch that starts
        // it and lasts until the test ends.
        std::optional<QCoro::Task<>> watching;
        auto watch = [&]() -> QCoro::Task<> {
            co_await CustomDialogBox::errorMessage(window.get(), QStringLiteral("Lost"));
            errorClosed = true;
        };
        if (kind == QLatin1String("success"))
            CustomDialogBox::successMessage(window.get(), QStringLiteral("Saved"), confirm);
        else if (kind == QLatin1String("warning"))
            CustomDialogBox::warningMessage(window.get(), QStringLiteral("Sure?"), confirm);
        else
            watching.emplace(watch());
        MessageDialog *dialog = openDialog();
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // A dialog may be deleted once it closes; the guarded pointer then turns null and does not
        // dangle.
        QPointer<MessageDialog> guarded(dialog);
        if (how == QLatin1String("enter"))
            QTest::keyClick(dialog, Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            dialog->close();
        else
            press(dialog, how);
        // Deleted and merely hidden both count as closed.
        QTRY_VERIFY(!guarded || !guarded->isVisible());
        // Leaves time for an outcome that runs after the dialog has gone, and for a second run
        // that should not happen.
        QTest::qWait(20);
        if (kind == QLatin1String("error"))
            QVERIFY(errorClosed);
        else
            QCOMPARE(runs, confirmed ? 1 : 0);
        // A second close of any kind does not run the outcome again.
        if (guarded)
            guarded->reject();
        // If the dialog object still exists it has just been rejected again; a late second outcome
        // would raise the count during this wait.
        QTest::qWait(20);
        if (kind != QLatin1String("error"))
            QCOMPARE(runs, confirmed ? 1 : 0);
    }

    void buttonsWithoutActionIgnoreInput()
    {
        int presses = 0;
        // A null action is what makes the button disabled. The buttons are locals, destroyed
        // before `window`, so their parent does not delete them a second time.
        CustomFilledButton idle(
            QStringLiteral("updateSapButton"), QStringLiteral("Update SAP"), nullptr, window.get());
        CustomButton copy(
            QStringLiteral("copyButton"), QStringLiteral("Copy"), [&] { ++presses; }, window.get());
        QCOMPARE(idle.objectName(), QStringLiteral("updateSapButton"));
        QCOMPARE(idle.accessibleName(), QStringLiteral("Update SAP"));
        QVERIFY(!idle.isEnabled());
        QCOMPARE(copy.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&copy, Qt::LeftButton);
        QCOMPARE(presses, 1);
        // Setting an action must also enable the button, or the click below would do nothing. Ten
        // is added to tell the buttons apart: 1 from Copy plus 10 makes 11.
        idle.setOnPressed([&] { presses += 10; });
        QTest::mouseClick(&idle, Qt::LeftButton);
        QCOMPARE(presses, 11);
    }

    void overlayNestsAndBlocksInput()
    {
        int presses = 0;
        CustomButton button(
            QStringLiteral("copyButton"), QStringLiteral("Copy"), [&] { ++presses; }, window.get());
        // Owned by the window, unlike the button and the overlay, which are locals.
        auto *edit = new QLineEdit(window.get());
        edit->move(0, 100);
        // Children added to a window that is already shown stay hidden until they are shown
        // themselves.
        button.show();
        edit->show();
        LoadingOverlay overlay(window.get());

        // Fetched once and asked again later: its state has to follow the overlay, going busy and
        // back, without a new query.
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(&overlay);
        QCOMPARE(spoken->role(), QAccessible::ProgressBar);
        QVERIFY(!spoken->state().busy);
        overlay.show();
        overlay.show(); // two calls overlap
        QVERIFY(overlay.isVisible());
        QVERIFY(spoken->state().busy); // what a screen reader hears while it is up
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Loading"));
        // The overlay must cover the whole window, or a click could get past its edge.
        QCOMPARE(overlay.geometry(), window->rect());
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
        // childAt() returns the topmost visible child at a point, the one a real click there would
        // reach. It has to be the overlay and not the button below.
        QWidget *under = window->childAt(button.geometry().center());
        QCOMPARE(under, &overlay);
        // Keys go to the widget with the focus, as a user's typing would, so an empty field shows
        // that the overlay took the focus.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(edit->text(), QString());
        // Tab, Shift+Tab and code that moves the focus all leave it on the veil.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), &overlay);
        // Asks for the focus from code, past the Tab handling; the overlay has to take it straight
        // back.
        edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), &overlay);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(edit->text(), QString());

        // Shows and hides are paired: after two shows the first hide leaves one call open, and the
        // second takes the overlay down.
        overlay.hide();
        QVERIFY(overlay.isVisible()); // the other call is still running
        overlay.hide();
        QVERIFY(!overlay.isVisible());
        QVERIFY(!spoken->state().busy);
        // If this hide were counted, the total would fall to -1 and the next show would only bring
        // it back to 0, with nothing visible.
        overlay.hide(); // an extra hide does not leave the next show hidden
        overlay.show();
        QVERIFY(overlay.isVisible());
        overlay.hide();
        QVERIFY(!overlay.isVisible());
        // With the overlay hidden, the point over the button no longer belongs to it.
        QVERIFY(window->childAt(button.geometry().center()) != &overlay);
    }

    // When the field that had the focus is gone by the time the veil goes
    // (the page beneath was replaced), the keys reach the new page.
    void overlayHandsTheFocusOnWhenItsOwnerIsGone()
    {
        auto *before = new QLineEdit(window.get());
        before->show();
        // Makes this field the focus owner at the time the overlay is shown.
        before->setFocus();
        LoadingOverlay overlay(window.get());
        overlay.show();
        // Deleted while the overlay is up, so hide() cannot give the focus back to the field that
        // had it and must not touch that field.
        delete before;
        auto *after = new QLineEdit(window.get());
        after->show();
        overlay.hide();
        // The remaining field gets the focus; otherwise typing would go nowhere until the user
        // clicked.
        QCOMPARE(QApplication::focusWidget(), after);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(after->text(), QStringLiteral("typed"));
    }

    // While a call runs, the spinner's steps repaint the spinner, not the
    // whole window beneath the veil.
    void overlayWaveRepaintsOnlyTheSpinner()
    {
        // Created before the overlay and as large as the window, so a repaint of any area under
        // the overlay is noted here.
        auto *beneath = new PaintRecorder(window.get());
        beneath->setGeometry(window->rect());
        beneath->show();
        LoadingOverlay overlay(window.get());
        overlay.show();
        QTRY_VERIFY(!beneath->painted.isEmpty()); // the veil's first paint covers it all
        // Drops the first full paint, leaving only what the spinner's steps cause.
        beneath->painted.clear();
        // Three repaints show that the spinner keeps moving; a still one would time out here and
        // not pass with an empty list.
        QTRY_VERIFY(beneath->painted.size() >= 3);
        // The limit of 100 pixels lies far below the 800 x 600 window, so one full repaint among
        // the steps is enough to fail.
        for (const QRect &rect : std::as_const(beneath->painted))
            QVERIFY2(rect.width() < 100 && rect.height() < 100,
                qPrintable(
                    QStringLiteral("repainted %1 x %2").arg(rect.width()).arg(rect.height())));
        overlay.hide();
    }
};

// Widgets need the QApplication this macro creates. It also fixes the resolution at 96 dpi, which
// keeps text sizes in step with the pixel limits checked above.
VELMORA_TEST_MAIN(TestDialogsAndOverlay)
#include "test_dialogs_and_overlay.moc"
