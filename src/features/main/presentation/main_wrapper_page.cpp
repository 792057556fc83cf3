/*
 * Builds the signed-in frame: a navigation pane beside an outlet, plus the dialogs for shortcuts,
 * unsaved changes and closing. A click on a page item goes through selectItem(), which may ask
 * about unsaved work, then goToItem(), which moves the marker and tells the router. Navigation
 * started elsewhere comes back through followRoute(), so marker and page agree. selectedIndex_
 * links these paths and indexes the buttons, paths and routes alike. Closing runs as a coroutine
 * that signs out, waits for the stored data to be written and for open dialogs to go, then
 * destroys the window.
 */
#include "features/main/presentation/main_wrapper_page.h"
#include "data/app_repo_provider.h"
#include "data/auth/auth_bloc.h"
#include "data/auth/auth_repo.h"
#include "data/storage/local_storage_repo.h"
#include "ui/dialogs/confirm_close.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/router/app_router.h"
#include "ui/router/outlet.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/main_window.h"
#include "ui/shell/sign_out_question.h"
#include "ui/shell/unsaved_work.h"
#include "ui/widgets/copy_notice.h"
#include <QApplication>
#include <QDialog>

#include <QCoreApplication>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

NavigationPane::NavigationPane(QWidget *parent)
    : QFrame(parent)
    , header_(new QLabel(tr("Zentharo Bakery"), this))
    , toggle_(new QToolButton(this))
    , items_(new QWidget(this))
    , footer_(new QWidget(this))
    , indicator_(new QFrame(this))
{
    setObjectName(QStringLiteral("navigationPane"));
    setAccessibleName(tr("Navigation"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);

    toggle_->setObjectName(QStringLiteral("paneToggle"));
    toggle_->setText(tr("Open navigation"));
    toggle_->setAccessibleName(tr("Open navigation"));
    toggle_->setToolTip(tr("Shows or hides the names of the navigation items"));
    toggle_->setIcon(QIcon(QStringLiteral(":/assets/icons/menu.svg")));
    toggle_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toggle_->setAutoRaise(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    // The page adds its own slot to this click later. Qt calls slots in connection order, so the
    // pane has already switched when that slot reads isOpen().
    connect(toggle_, &QToolButton::clicked, this, [this] { setOpen(!open_); });

    header_->setObjectName(QStringLiteral("paneHeader"));
    header_->setFixedHeight(40);
    header_->setContentsMargins(10, 0, 10, 0);
    QFont headerFont = header_->font();
    headerFont.setBold(true);
    header_->setFont(headerFont);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(toggle_);
    top->addWidget(header_, 1);

    auto *itemsLayout = new QVBoxLayout(items_);
    itemsLayout->setContentsMargins(4, 0, 4, 0);
    itemsLayout->setSpacing(2);
    auto *footerLayout = new QVBoxLayout(footer_);
    footerLayout->setContentsMargins(4, 0, 4, 8);
    auto *separator = new QFrame(footer_);
    separator->setObjectName(QStringLiteral("paneSeparator"));
    separator->setFrameShape(QFrame::HLine);
    footerLayout->addWidget(separator);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(items_);
    layout->addStretch();
    layout->addWidget(footer_);

    indicator_->setObjectName(QStringLiteral("selectionIndicator"));
    indicator_->setStyleSheet(
        QStringLiteral("background: palette(highlight); border-radius: 1px;"));
    // The marker is in no layout, so the animation can set its geometry without a layout putting
    // it back.
    indicatorSlide_.setTargetObject(indicator_);
    indicatorSlide_.setPropertyName("geometry");
    indicatorSlide_.setDuration(500);
    indicatorSlide_.setEasingCurve(QEasingCurve::InCubic);
    // Brings width, header and toggle text in line with the closed state, so header_ and toggle_
    // have to exist by now.
    setOpen(false);
}

QToolButton *NavigationPane::makeButton(const QString &title, const QString &iconPath)
{
    auto *button = new QToolButton(this);
    button->setText(title);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setIcon(QIcon(iconPath));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(36);
    // The marker follows its item when the layout places it, which happens
    // after the first selection and without the pane being resized.
    button->installEventFilter(this);
    // setOpen() restyles the buttons in this list; one left out would keep its icon-only or titled
    // look when the pane switches.
    buttons_.append(button);
    return button;
}

QToolButton *NavigationPane::addItem(const QString &title, const QString &iconPath)
{
    QToolButton *button = makeButton(title, iconPath);
    items_->layout()->addWidget(button);
    // Applies the current state again, so a button added to an open pane shows its title at once.
    setOpen(open_);
    return button;
}

QToolButton *NavigationPane::addFooterAction(const QString &title, const QString &iconPath)
{
    QToolButton *button = makeButton(title, iconPath);
    footer_->layout()->addWidget(button);
    setOpen(open_);
    return button;
}

// Sets the whole look from the flag, so calling it again with the same value is harmless. The
// toggle's text names what the next click does, not the present state.
void NavigationPane::setOpen(bool open)
{
    open_ = open;
    setFixedWidth(open ? openWidth : compactWidth);
    header_->setVisible(open);
    toggle_->setText(open ? tr("Close navigation") : tr("Open navigation"));
    toggle_->setAccessibleName(toggle_->text());
    for (QToolButton *button : std::as_const(buttons_))
        button->setToolButtonStyle(open ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

QRect NavigationPane::indicatorGeometryFor(const QToolButton *item) const
{
    // 12 px from the pane's edge, 10 px below the item's top.
    const QPoint topLeft = item->mapTo(this, QPoint(0, 0));
    // An item 36 high whose top is at y = 52 gets a marker at y = 62, 16 high. Below a height of
    // 24 the marker stays at 4, so it never vanishes or turns negative.
    return QRect(12, topLeft.y() + 10, 3, qMax(4, item->height() - 20));
}

// The item must not be null and must lie inside the pane, because its position is mapped to the
// pane's coordinates.
void NavigationPane::select(QToolButton *item)
{
    const bool first = selected_ == nullptr;
    selected_ = item;
    indicator_->raise();
    indicator_->show();
    // With no earlier item there is nothing to slide from, so the marker is placed directly.
    if (first) {
        indicator_->setGeometry(indicatorGeometryFor(item));
        return;
    }
    // Starting from the marker's present geometry lets a second click in mid-slide carry on from
    // there instead of jumping back.
    indicatorSlide_.stop();
    indicatorSlide_.setStartValue(indicator_->geometry());
    indicatorSlide_.setEndValue(indicatorGeometryFor(item));
    indicatorSlide_.start();
}

bool NavigationPane::eventFilter(QObject *watched, QEvent *event)
{
    // During a slide the animation sets the geometry, and a correction here would fight with it.
    // The event is passed on either way, so the button still handles it.
    if (watched == selected_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && indicatorSlide_.state() != QAbstractAnimation::Running)
        indicator_->setGeometry(indicatorGeometryFor(selected_));
    return QFrame::eventFilter(watched, event);
}

void NavigationPane::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (selected_ && indicatorSlide_.state() != QAbstractAnimation::Running)
        indicator_->setGeometry(indicatorGeometryFor(selected_));
}

MainWrapperPage::MainWrapperPage(AppContext &context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , pane_(new NavigationPane(this))
    , outlet_(new Outlet(QStringLiteral("home_page"), this))
{
    setObjectName(QStringLiteral("mainWrapperPage"));
    // The order of the items has to match itemPaths_ and itemRoutes_: index 0 is goods issue,
    // index 1 the bills of materials. A new item needs an entry at the same place in both lists.
    items_ << pane_->addItem(tr("Goods Issue"), QStringLiteral(":/assets/icons/goods_issue.svg"));
    items_.last()->setObjectName(QStringLiteral("goodsIssueItem"));
    items_ << pane_->addItem(tr("Bills of Materials"), QStringLiteral(":/assets/icons/bom.svg"));
    items_.last()->setObjectName(QStringLiteral("bomItem"));
    QToolButton *signOut
        = pane_->addFooterAction(tr("Sign Out"), QStringLiteral(":/assets/icons/sign_out.svg"));
    signOut->setObjectName(QStringLiteral("signOutItem"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pane_);
    layout->addWidget(outlet_, 1);

    if (context_.layout) {
        // Without a remembered value the pane stays compact, as its constructor left it.
        if (const std::optional<bool> open = context_.layout->navigationOpen())
            pane_->setOpen(*open);
        connect(pane_->findChild<QToolButton *>(QStringLiteral("paneToggle")),
            &QToolButton::clicked, this,
            [this] { context_.layout->setNavigationOpen(pane_->isOpen()); });
    }
    for (int i = 0; i < items_.size(); ++i)
        connect(items_[i], &QToolButton::clicked, this, [this, i] { selectItem(i); });
    // Only the bloc's address is captured, so the sign-out itself does not depend on this page.
    connect(signOut, &QToolButton::clicked, this, [this] {
        askThenSignOut(this, context_.unsavedWork,
            [bloc = &context_.authBloc] { bloc->add(LogoutSubmitted {}); });
    });
    // Agrees with selectedIndex_, which starts at 0; followRoute() corrects both if another page
    // is opened.
    pane_->select(items_.first());
    // The highlighted entry is the page on screen, however it was reached.
    connect(&context_.router, &AppRouter::navigated, this, &MainWrapperPage::followRoute);
    context_.window.setCloseHandler(this, [this] { confirmClose(); });
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    // F1 works while the focus is in this page or one of its children, not in other windows.
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [this] {
        // Once the program is ending, a new modal dialog would hold up signOutThenClose(), which
        // waits until none is open.
        if (closing_)
            return;
        showShortcuts(this, context_.layout, [this] {
            return AboutDetails::collect(
                context_.repos.api().client(), context_.repos.get<LocalStorageRepo>().service());
        });
    });
}

// The page must not be null, as its window becomes the dialog's parent. A null layout or an empty
// function leaves out the matching button. The call returns while the dialog is still open, so the
// actions guard the widgets they use, but the layout is held as a plain pointer and has to outlive
// the dialog.
void showShortcuts(QWidget *page, LayoutMemory *layout, std::function<AboutDetails()> about)
{
    auto *dialog = new MessageDialog(page->window(),
        QCoreApplication::translate("MainWrapperPage", "Keyboard shortcuts"),
        QCoreApplication::translate("MainWrapperPage",
            "F1\tthis list\n"
            "Ctrl+F\topen the filters\n"
            "Space\ttick or clear the current goods issue\n"
            "Ctrl+A\tSelect All on the page (in the grid)\n"
            "Ctrl+C\tcopy the sums (in the selection panel)\n"
            "Ctrl+U\tUpdate SAP\n"
            "F5\treload the current page\n"
            "Ctrl+PgDn\tnext page\n"
            "Ctrl+PgUp\tprevious page\n"
            "Enter\tcopy the current cell, or open it\n"
            "Esc\tclose a dialog or the filters"),
        false);
    dialog->setObjectName(QStringLiteral("shortcutsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (layout) {
        // Column widths, rows per page, panels and the window's place.
        QPointer<QWidget> guarded(page);
        dialog->addSideAction(QStringLiteral("resetLayoutButton"),
            QCoreApplication::translate("MainWrapperPage", "Reset layout"), [layout, guarded] {
                layout->reset();
                if (guarded)
                    showNotice(guarded,
                        QCoreApplication::translate("MainWrapperPage",
                            "The layout is reset; the next start opens with the default one."));
            });
    }
    if (about) {
        QPointer<QWidget> window(page->window());
        dialog->addSideAction(QStringLiteral("aboutButton"),
            QCoreApplication::translate("MainWrapperPage", "About VELMORA"),
            [window, about = std::move(about)] {
                if (window)
                    showAbout(window, about());
            });
    }
    dialog->addAction(
        QStringLiteral("okButton"), QCoreApplication::translate("MainWrapperPage", "OK"), true);
    dialog->open();
}

void MainWrapperPage::selectItem(int index)
{
    // A click on the item already shown does nothing, so its page is not opened again and no
    // question comes up.
    if (context_.router.currentRoutes().contains(itemRoutes_[index]))
        return;
    // A changed form on screen asks before the pane replaces it.
    const QString question
        = context_.unsavedWork ? context_.unsavedWork->questionBeforeLeaving() : QString();
    if (!question.isEmpty()) {
        pane_->select(items_[selectedIndex_]); // the marker stays until the answer
        auto *dialog = new MessageDialog(window(), tr("Warning"), question, true);
        dialog->setObjectName(QStringLiteral("unsavedChangesDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->addAction(QStringLiteral("yesButton"), tr("Yes"), true,
            [self = QPointer<MainWrapperPage>(this), index] {
                if (self)
                    self->goToItem(index);
            });
        dialog->addAction(QStringLiteral("noButton"), tr("No"), false);
        dialog->open();
        return;
    }
    goToItem(index);
}

void MainWrapperPage::goToItem(int index)
{
    // Checked again because the route may have changed while the question was open.
    if (context_.router.currentRoutes().contains(itemRoutes_[index]))
        return;
    // Set before navigating, so that followRoute() finds the index already right and does not
    // start the slide a second time.
    selectedIndex_ = index;
    pane_->select(items_[index]);
    context_.router.navigate(itemPaths_[index]);
}

// If a link opens the bills of materials while index 0 is selected, the routes contain
// itemRoutes_[1] and the marker moves to item 1. When no item matches, the marker stays where it
// is.
void MainWrapperPage::followRoute()
{
    const QStringList routes = context_.router.currentRoutes();
    for (int i = 0; i < items_.size(); ++i) {
        if (routes.contains(itemRoutes_[i]) && i != selectedIndex_) {
            selectedIndex_ = i;
            pane_->select(items_[i]);
        }
    }
}

namespace {

// Signs out, waits until the stored sign-in is really gone, then ends the
// program: the next start must not find this user's token. The state holder
// and the repositories live for the whole run; the window is guarded.
QCoro::Task<> signOutThenClose(
    AuthBloc *authBloc, AuthRepo *auth, LocalStorageRepo *store, MainWindow *window)
{
    QPointer<MainWindow> guardedWindow(window);
    // The wait is set up before the logout is sent, so a change reported while add() is still
    // running is not missed.
    auto signedOut = qCoro(auth, &AuthRepo::changed);
    authBloc->add(LogoutSubmitted {});
    co_await std::move(signedOut);
    // The removal is really done (or refused) before the window goes, and
    // a refusal is read by the user first.
    co_await store->flush();
    // Polled, not awaited: a dialog that deletes itself on close may be gone
    // before a wait on its signal would ever end.
    while (guardedWindow && QApplication::activeModalWidget()) {
        // Each pass gives the event loop 50 ms, so the dialog can still be read and answered. One
        // closed after 120 ms is noticed at about 150 ms, after the third pause.
        QTimer pause;
        pause.setSingleShot(true);
        auto paused = qCoro(&pause, &QTimer::timeout);
        pause.start(50);
        co_await std::move(paused);
    }
    if (guardedWindow)
        guardedWindow->destroyWindow();
}

} // namespace

void MainWrapperPage::confirmClose()
{
    // Asked once: while the question is open, or once "Yes" is chosen (the
    // program is ending), another close request changes nothing.
    if (!context_.window.isCloseIntercepted() || closing_ || closeQuestion_)
        return;
    // Taken as locals so that the answer captures these objects and not the page, which the
    // sign-out may remove while the coroutine is still running.
    AuthBloc &authBloc = context_.authBloc;
    AuthRepo &auth = context_.repos.get<AuthRepo>();
    MainWindow &window = context_.window;
    LocalStorageRepo &store = context_.repos.get<LocalStorageRepo>();
    closeQuestion_ = askToConfirmClose(this, [&authBloc, &auth, &store, &window] {
        // The returned task is dropped on purpose: the coroutine runs on by itself and ends by
        // destroying the window.
        signOutThenClose(&authBloc, &auth, &store, &window);
    });
    // The answer counts as it is given; the sign-out follows once the dialog is gone.
    connect(closeQuestion_, &QDialog::finished, this, [this](int result) {
        // Once true, closing_ stays true. After "No" it remains false and the pointer is cleared,
        // so the next close request asks again.
        closing_ = closing_ || result == QDialog::Accepted;
        closeQuestion_ = nullptr;
    });
}
