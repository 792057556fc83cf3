/*
 * Keeps the first columns of a table in place by laying a second, narrower view over the left edge
 * of the main one. Signal connections made in the constructor carry column widths, vertical
 * position and sort state between the two, while sorting itself runs from the main view.
 * setModel() hands the overlay the model and the selection, then has its hidden columns, widths
 * and geometry matched to the main view. Mouse events from both viewports meet in one event
 * filter, and keys go to the main view; both end in a registered cell action or a copy.
 */
#include "ui/grid/frozen_columns_table_view.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_roles.h"
#include "ui/widgets/copy_notice.h"

#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

void setUpGrid(QTableView *view)
{
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded); // only when the columns do not fit
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->hide();
    view->setShowGrid(false);
    view->setStyleSheet(
        QStringLiteral("QTableView::item { border-bottom: 1px solid palette(midlight); }"));
    view->setSortingEnabled(true);
    // No arrow and the server's order until the user sorts.
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Tab leaves the grid; arrows move between cells.
    view->setTabKeyNavigation(false);
    // Pixel units matter to FrozenColumnsTableView: moveCursor() adds pixel distances to the
    // scroll value, and the two vertical scroll bars pass raw values to each other.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lets move events arrive with no button pressed, which eventFilter() needs to change the
    // cursor on hover.
    view->setMouseTracking(true);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

FrozenColumnsTableView::FrozenColumnsTableView(int frozenColumns, QWidget *parent)
    : QTableView(parent)
    , frozenCount_(frozenColumns)
    , frozen_(new QTableView(this))
{
    setUpGrid(this);
    frozen_->setObjectName(QStringLiteral("frozenColumns"));
    setUpGrid(frozen_);
    // Focus stays with the outer view, so its keyPressEvent() and moveCursor() also serve cells in
    // the frozen columns.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    // The overlay and the viewport are siblings; the overlay has to be on top to hide the scrolled
    // columns beneath it.
    viewport()->stackUnder(frozen_);
    frozen_->setVisible(frozenCount_ > 0);
    viewport()->installEventFilter(this);
    frozen_->viewport()->installEventFilter(this);

    connect(
        horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
            if (index < frozenCount_) {
                frozen_->setColumnWidth(index, size);
                updateFrozenGeometry();
            }
        });
    // Hiding a section is reported as a resize to 0, so without the index check the columns hidden
    // in the overlay would collapse in the main view. The width comparison stops the two headers
    // from answering each other.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int index, int, int size) {
            if (index < frozenCount_ && columnWidth(index) != size)
                setColumnWidth(index, size);
        });
    // Linked both ways; valueChanged is emitted only for a real change, so the exchange ends after
    // one round.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
        &QAbstractSlider::setValue);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
        [this](int section, Qt::SortOrder order) {
            frozen_->horizontalHeader()->setSortIndicator(section, order);
        });
    // The next order is read from the main header: a first click on a column sorts ascending, a
    // second descending, a third ascending again.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        const Qt::SortOrder order = horizontalHeader()->sortIndicatorSection() == section
                && horizontalHeader()->sortIndicatorOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
        sortByColumn(section, order);
    });
}

FrozenColumnsTableView::~FrozenColumnsTableView() = default;

void FrozenColumnsTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Must follow both setModel() calls, because each gives its view a selection model of its own.
    frozen_->setSelectionModel(selectionModel());
    // The covering view selects as this one does: a click on its header
    // must not select a whole column of the shared selection.
    frozen_->setSelectionMode(selectionMode());
    frozen_->setSelectionBehavior(selectionBehavior());
    // Undoes what setUpGrid() switched on, so an indicator copied from the main header does not
    // sort the model a second time.
    frozen_->setSortingEnabled(false);
    frozen_->horizontalHeader()->setFont(horizontalHeader()->font());
    syncFrozenColumns();
    if (model) {
        // Connected after both views took the model: slots run in connection order, so the headers
        // have already rebuilt their sections when the columns are hidden again.
        connect(model, &QAbstractItemModel::modelReset, this,
            &FrozenColumnsTableView::syncFrozenColumns);
        connect(model, &QAbstractItemModel::columnsInserted, this,
            &FrozenColumnsTableView::syncFrozenColumns);
    }
}

void FrozenColumnsTableView::syncFrozenColumns()
{
    if (!model())
        return;
    frozen_->horizontalHeader()->setFont(horizontalHeader()->font());
    // With 2 frozen columns out of 5, columns 0 and 1 take the main view's widths and columns 2 to
    // 4 are hidden.
    for (int column = 0; column < model()->columnCount(); ++column) {
        frozen_->setColumnHidden(column, column >= frozenCount_);
        if (column < frozenCount_)
            frozen_->setColumnWidth(column, columnWidth(column));
    }
    updateFrozenGeometry();
}

int FrozenColumnsTableView::frozenWidth() const
{
    int width = 0;
    for (int column = 0; column < frozenCount_ && model() && column < model()->columnCount();
         ++column)
        width += columnWidth(column);
    return width;
}

// Placed in this widget's coordinates, inside the frame. The header height is added because the
// overlay shows its own header level with the main one.
void FrozenColumnsTableView::updateFrozenGeometry()
{
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
        viewport()->height() + horizontalHeader()->height());
}

void FrozenColumnsTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

QModelIndex FrozenColumnsTableView::moveCursor(
    CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // A cell reached by moving left may lie under the overlay. With a frozen width of 200, a cell
    // at x 150 and a scroll value of 300, the new value is 250, which puts the cell at x 200.
    if (cursorAction == MoveLeft && current.column() >= frozenCount_
        && visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue
            = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

// Does nothing for a frozen column, which needs no sideways scrolling. When the current cell moves
// there, the overlay scrolls to it and its linked scroll bar brings this view along.
void FrozenColumnsTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.column() >= frozenCount_)
        QTableView::scrollTo(index, hint);
}

// A second call for the same column replaces its action and its click area.
void FrozenColumnsTableView::setCellAction(
    int column, const std::function<void(const QModelIndex &)> &action, ActionArea area)
{
    cellActions_.insert(column, action);
    if (area == ActionArea::icon)
        iconOnlyColumns_.insert(column);
    else
        iconOnlyColumns_.remove(column);
}

// `position` is in the viewport coordinates of `view`, so the two must belong together. With a
// style margin of 2 and a 16-pixel icon, the area reaches 24 pixels from the cell's left edge.
bool FrozenColumnsTableView::onIcon(
    const QTableView *view, const QModelIndex &index, const QPoint &position) const
{
    // The icon sits at the cell's left edge after the style's margin.
    const QRect cell = view->visualRect(index);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int icon = view->iconSize().isValid()
        ? view->iconSize().width()
        : view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    return position.x() >= cell.left() && position.x() <= cell.left() + 2 * margin + icon + 2;
}

// Knows no mouse position, so Enter runs an action even where a click would have to hit the icon.
void FrozenColumnsTableView::activateCell(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (const auto action = cellActions_.constFind(index.column()); action != cellActions_.cend()) {
        (*action)(index);
        return;
    }
    copyWithNotice(this, index.data(GridRoles::copyText).toString());
}

bool FrozenColumnsTableView::eventFilter(QObject *watched, QEvent *event)
{
    // Positions are relative to the viewport that got the event, so the cell has to be looked up
    // in that same view.
    auto *view = watched == frozen_->viewport() ? frozen_ : static_cast<QTableView *>(this);
    if (watched == viewport() && event->type() == QEvent::Resize)
        fitColumnsToView(horizontalHeader());
    if (watched == viewport() || watched == frozen_->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = view->indexAt(mouse->position().toPoint());
            // Cells with a check box are left to the view's own handling, so a click there neither
            // copies nor runs an action.
            if (mouse->button() == Qt::LeftButton && index.isValid()
                && !(index.flags() & Qt::ItemIsUserCheckable)) {
                if (iconOnlyColumns_.contains(index.column())
                    && !onIcon(view, index, mouse->position().toPoint()))
                    copyWithNotice(this, index.data(GridRoles::copyText).toString());
                else
                    activateCell(index);
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = view->indexAt(mouse->position().toPoint());
            const bool copyable = !index.data(GridRoles::copyText).toString().isEmpty();
            const bool action = cellActions_.contains(index.column())
                && (!iconOnlyColumns_.contains(index.column())
                    || onIcon(view, index, mouse->position().toPoint()));
            // The copy cursor wins where a cell has both copy text and an action.
            view->viewport()->setCursor(copyable
                    ? Qt::DragCopyCursor
                    : (action ? Qt::PointingHandCursor : Qt::ArrowCursor));
        }
    }
    // Events are passed on even after an action or a copy, so selection and check boxes keep
    // working.
    return QTableView::eventFilter(watched, event);
}

// A negative column, the initial state, leaves Space to the base class.
void FrozenColumnsTableView::setCheckColumn(int column)
{
    checkColumn_ = column;
}

void FrozenColumnsTableView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy) && currentIndex().isValid()) {
        const QModelIndex current = currentIndex();
        const QString copyText = current.data(GridRoles::copyText).toString();
        copyWithNotice(this, copyText.isEmpty() ? current.data().toString() : copyText);
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && checkColumn_ >= 0
        && currentIndex().isValid()) {
        // Space ticks the current row whichever of its cells is current.
        const QModelIndex box = currentIndex().siblingAtColumn(checkColumn_);
        // A column outside the model gives an invalid index without flags, so nothing is ticked,
        // yet the key still counts as handled.
        if (box.flags() & Qt::ItemIsUserCheckable) {
            const bool ticked = box.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            model()->setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        }
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        activateCell(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}
