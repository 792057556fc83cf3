/*
 * Lets the user create or edit one bill and its component rows. Edits go to the bloc as events,
 * and its state changes come back through react(), which follows the save, redraws messages and
 * the submit button, and rebuilds the rows table when the rows differ. The state is not written
 * back into the input boxes, so typing is not disturbed. Item code and base unit are first checked
 * against choices loaded by a second bloc. A snapshot taken at the end of the set-up, together
 * with the saved flag, decides whether leaving needs a question.
 */
#include "features/bom/presentation/bill_of_material_form_page.h"
#include "core/formatters.h"
#include "data/app_repo_provider.h"
#include "data/http/failure_text.h"
#include "data/master_data/master_data_repos.h"
#include "features/bom/data/bom_repo.h"
#include "features/bom/presentation/bom_columns.h"
#include "features/bom/presentation/bom_row_form.h"
#include "ui/dialogs/custom_dialog_box.h"
#include "ui/grid/grid_columns.h"
#include "ui/grid/grid_pager.h"
#include "ui/router/app_router.h"
#include "ui/shell/layout_memory.h"
#include "ui/shell/loading_overlay.h"
#include "ui/shell/unsaved_work.h"
#include "ui/widgets/custom_buttons.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/page_header.h"

#include "features/bom/presentation/bom_screen_parts.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace BomScreens;

BillOfMaterialFormPage::BillOfMaterialFormPage(
    AppContext &context, BillOfMaterialFormRouteArgs args, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , args_(std::move(args))
    , bloc_(args_.selectedBoMObj, context.repos.get<BomRepo>())
    , overlay_(context.overlay)
    , choices_(context.repos.get<ProductRepo>(), context.repos.get<UoMRepo>())
    , choicesOverlay_(context.overlay)
    , lastStatus_(bloc_.state().status)
    , itemCode_(new SuggestionBox)
    , quantity_(new NumberBox)
    , uom_(new QLineEdit)
    , baseWeight_(new NumberBox)
    , baseUom_(new SuggestionBox)
    , unbake_(new NumberBox)
    , baked_(new NumberBox)
    , totalDw_(new NumberBox)
    , itemCodeMessage_(validationLabel(QStringLiteral("itemCodeMessage")))
    , quantityMessage_(validationLabel(QStringLiteral("quantityMessage")))
    , baseWeightMessage_(validationLabel(QStringLiteral("baseWeightMessage")))
    , baseUomMessage_(validationLabel(QStringLiteral("baseUomMessage")))
    , rowsGrid_(new FrozenColumnsTableView(0))
    , rowsPager_(new GridPager(screenPageSizes))
{
    setObjectName(QStringLiteral("billOfMaterialFormPage"));
    itemCode_->setObjectName(QStringLiteral("itemCodeBox"));
    quantity_->setObjectName(QStringLiteral("quantityBox"));
    uom_->setObjectName(QStringLiteral("uomBox"));
    // Not for typing: the unit comes from the bill being edited or from the product found for the
    // item code.
    uom_->setEnabled(false);
    baseWeight_->setObjectName(QStringLiteral("baseWeightBox"));
    baseUom_->setObjectName(QStringLiteral("baseUomBox"));
    unbake_->setObjectName(QStringLiteral("unbakeBox"));
    baked_->setObjectName(QStringLiteral("bakedBox"));
    totalDw_->setObjectName(QStringLiteral("totalDwBox"));
    itemCode_->setAccessibleDescription(
        tr("The product this bill makes; choose one of the suggestions"));
    quantity_->setAccessibleDescription(tr("How many the bill makes"));
    uom_->setAccessibleDescription(tr("The product's unit, filled in from the item code"));
    baseWeight_->setAccessibleDescription(tr("The weight the quantities are based on"));
    baseUom_->setAccessibleDescription(tr("The unit of the base weight"));
    unbake_->setAccessibleDescription(tr("Unbaked dough weight per piece"));
    baked_->setAccessibleDescription(tr("Baked dough weight per piece"));
    totalDw_->setAccessibleDescription(tr("Total dough weight"));

    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setText(tr("Back"));
    back->setAccessibleName(tr("Back"));
    back->setAccessibleDescription(tr("Back to the list of bills of materials"));
    back->setToolTip(tr("Back to the list of bills of materials"));
    back->setArrowType(Qt::LeftArrow);
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &BillOfMaterialFormPage::leave);
    auto *header = new QHBoxLayout;
    header->addWidget(back, 0, Qt::AlignTop);
    header->addWidget(makePageHeader(tr("Bill Of Material Form"), this));
    header->addStretch();

    auto *fields = new QWidget(this);
    auto *flow = new FlowLayout(fields, 10);
    flow->addWidget(labelledField(tr("Item Code *"), itemCode_, itemCodeMessage_, 300, fields));
    flow->addWidget(labelledField(tr("Quantity *"), quantity_, quantityMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Uom"), uom_, nullptr, 150, fields));
    flow->addWidget(
        labelledField(tr("Base Weight *"), baseWeight_, baseWeightMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Base UoM *"), baseUom_, baseUomMessage_, 150, fields));
    flow->addWidget(labelledField(tr("Unbake dw/pc"), unbake_, nullptr, 150, fields));
    flow->addWidget(labelledField(tr("Baked dw/pc"), baked_, nullptr, 150, fields));
    flow->addWidget(labelledField(tr("Total dw"), totalDw_, nullptr, 150, fields));

    // Neither a row nor a position is passed, which makes this a new row; the row menu passes both
    // to edit one.
    auto *addRow = new CustomButton(
        QStringLiteral("addRowButton"), tr("Add Row"),
        [this] { (new BoMRowForm(context_, bloc_, std::nullopt, std::nullopt, window()))->open(); },
        this);
    addRow->setAccessibleDescription(tr("Adds a component row to the bill"));
    rowsGrid_->setObjectName(QStringLiteral("bomRowsTable"));
    rowsGrid_->setAccessibleName(tr("Component rows"));
    rowsGrid_->setAccessibleDescription(
        tr("Enter on the first cell opens the row's menu to edit or remove it"));
    rowsGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    rowsGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    rowsGrid_->setCellAction(
        0, [this](const QModelIndex &index) { openRowMenu(index); },
        FrozenColumnsTableView::ActionArea::icon);
    rowsPager_->setRowsPerPage(rowsPerPage_);
    // The pager is set up before rebuildRows() has created the first source, so a page change
    // without a source is simply accepted.
    rowsPager_->setPageChangeHook([this](int from, int to) {
        return rowsSource_ ? rowsSource_->handlePageChange(from, to) : true;
    });
    // The size is kept in the page as well, because each rebuild creates a new source and has to
    // give it the current size.
    connect(rowsPager_, &GridPager::rowsPerPageChosen, this, [this](int n) {
        rowsPerPage_ = n;
        rowsPager_->setRowsPerPage(n);
        rebuildRows();
    });
    auto *rowsCard = new QFrame(this);
    rowsCard->setObjectName(QStringLiteral("bomRowsCard"));
    rowsCard->setFrameShape(QFrame::StyledPanel);
    auto *rowsLayout = new QVBoxLayout(rowsCard);
    rowsLayout->setContentsMargins(12, 12, 12, 12);
    rowsLayout->addWidget(rowsGrid_, 1);
    rowsLayout->addWidget(rowsPager_);

    submit_ = new CustomFilledButton(
        QStringLiteral("submitButton"), args_.selectedBoMObj ? tr("Update") : tr("Add"),
        [this] {
            // The answer comes later, when the page may be gone or the bill already saved by an
            // earlier answer, so both are checked then and not when the button is pressed.
            CustomDialogBox::warningMessage(this, tr("Are you sure you want to proceed?"),
                [self = QPointer<BillOfMaterialFormPage>(this)] {
                    // A saved form is done: the same typed bill is never sent twice.
                    if (self && !self->saved_)
                        self->bloc_.add(BoMEvents::ButtonSubmitted {});
                });
        },
        this);
    submit_->setAccessibleDescription(tr("Saves the bill of materials on the server"));

    auto *form = new QVBoxLayout;
    form->setContentsMargins(10, 10, 10, 10);
    form->setSpacing(10);
    form->addWidget(fields);
    form->addWidget(addRow, 0, Qt::AlignLeft);
    form->addWidget(rowsCard, 1);
    form->addWidget(submit_, 0, Qt::AlignLeft);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(form, 1);

    // Filled before the boxes are connected, so that showing a stored bill does not count as
    // editing it. The choices have not been requested yet, and checking the stored codes against
    // them now would send empty codes to the bloc.
    fillFromBill();
    connect(itemCode_, &QLineEdit::textChanged, this, &BillOfMaterialFormPage::onItemCodeText);
    connect(baseUom_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // An unfinished or unknown unit is sent as empty text, not as typed. With "kg" as the only
        // unit, "k" sends an empty value and "kg" sends "kg".
        const bool known = BomChoicesState::codes(choices_.state().units).contains(text);
        bloc_.add(BoMEvents::BaseUomChanged {known ? text : QString()});
    });
    connect(quantity_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::QuantityChanged {v}); });
    connect(baseWeight_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::BaseWeightChanged {v}); });
    connect(unbake_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::UnbakeDWChanged {v}); });
    connect(baked_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::BakedDWChanged {v}); });
    connect(totalDw_, &NumberBox::valueEdited, this,
        [this](auto v) { bloc_.add(BoMEvents::TotalDWChanged {v}); });
    connect(&bloc_, &BlocBase::stateChanged, this, &BillOfMaterialFormPage::react);
    // Drawn by hand once, since the bloc has not announced a change yet.
    render();
    rebuildRows();
    // Taken after the filling, so that an untouched form equals its own snapshot. Anything put
    // into the boxes before this point does not count as a change.
    initialForm_ = formSnapshot();
    // The registry is optional. When present, it gets the same test and the same question as the
    // Back button, so both ways of leaving behave alike.
    if (context_.unsavedWork)
        context_.unsavedWork->add(
            this, [this] { return hasUnsavedChanges(); }, leavingQuestion());
    // Connected before the load starts, so that the loading state already reaches the overlay.
    connect(&choices_, &BlocBase::stateChanged, this, &BillOfMaterialFormPage::reactToChoices);
    choices_.loadForBill();
}

// Flattens the form into a list of texts that can be compared with a later one. The unit box is
// left out because it follows from the item code.
QStringList BillOfMaterialFormPage::formSnapshot() const
{
    QStringList texts;
    for (const QLineEdit *box : {static_cast<const QLineEdit *>(itemCode_),
             static_cast<const QLineEdit *>(quantity_), static_cast<const QLineEdit *>(baseWeight_),
             static_cast<const QLineEdit *>(baseUom_), static_cast<const QLineEdit *>(unbake_),
             static_cast<const QLineEdit *>(baked_), static_cast<const QLineEdit *>(totalDw_)})
        texts << box->text();
    // A row becomes one text: id 12, "FLOUR", 2.5, "kg", not removed gives "12|FLOUR|2.5|kg|0". A
    // row without an id gets -1. Seventeen digits tell any two different quantities apart, and
    // flagging a row as removed turns the last 0 into 1, so it counts as a change.
    for (const BoMRowModel &row : bloc_.state().fRows.rows())
        texts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(row.id.value_or(-1))
                     .arg(row.itemCode)
                     .arg(row.quantity, 0, 'g', 17)
                     .arg(row.uom)
                     .arg(row.isRemoved);
    return texts;
}

bool BillOfMaterialFormPage::hasUnsavedChanges() const
{
    // After a successful save the texts still differ from the first snapshot, so the flag has to
    // overrule the comparison.
    return !saved_ && formSnapshot() != initialForm_;
}

QString BillOfMaterialFormPage::leavingQuestion()
{
    return tr("This bill of materials has changes that are not saved. Leave without saving?");
}

// Closes at once when nothing would be lost, otherwise leaves the decision to the dialog. The
// dialog does not block: this method returns while the question is still open.
void BillOfMaterialFormPage::leave()
{
    if (!hasUnsavedChanges()) {
        context_.router.closeBomForm();
        return;
    }
    auto *dialog = new MessageDialog(window(), tr("Warning"), leavingQuestion(), true);
    dialog->setObjectName(QStringLiteral("unsavedChangesDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    AppRouter &router = context_.router;
    dialog->addAction(QStringLiteral("yesButton"), tr("Yes"), true,
        [&router, self = QPointer<BillOfMaterialFormPage>(this)] {
            // If the page has gone by the time Yes is pressed, there is no form left to close, and
            // the router must not be told to close one.
            if (self)
                router.closeBomForm();
        });
    dialog->addAction(QStringLiteral("noButton"), tr("No"), false);
    dialog->open();
}

BillOfMaterialFormPage::~BillOfMaterialFormPage()
{
    // The grid is a child widget, deleted by the QWidget destructor after the members of this
    // class. It lets go of the proxy here, while the proxy still exists.
    rowsGrid_->setModel(nullptr);
    bloc_.close();
}

void BillOfMaterialFormPage::fillFromBill()
{
    // Without a bill this is a new one, and the boxes stay as they were created.
    if (!args_.selectedBoMObj)
        return;
    const BoMModel &bill = *args_.selectedBoMObj;
    // The handlers of these two boxes replace codes missing from the choices with empty text.
    // Keeping the boxes silent protects the stored codes even if the filling is moved after the
    // connections.
    const QSignalBlocker blockItem(itemCode_);
    const QSignalBlocker blockBaseUom(baseUom_);
    itemCode_->setText(bill.itemCode);
    quantity_->showValue(bill.quantity);
    uom_->setText(bill.uom);
    baseUom_->setText(bill.baseUom.value_or(QString()));
    baseWeight_->showValue(bill.baseWeight);
    unbake_->showValue(bill.dwPcUnbake);
    baked_->showValue(bill.dwPcBaked);
    totalDw_->showValue(bill.tdw);
}

// Runs for each change of the choices. The suggestions are refreshed in every status, also after
// an error, with whatever lists the state holds then.
void BillOfMaterialFormPage::reactToChoices()
{
    const BomChoicesState &choices = choices_.state();
    if (choices.status == FetchingStatus::loading)
        choicesOverlay_.show();
    else
        choicesOverlay_.hide();
    itemCode_->setSuggestions(BomChoicesState::codes(choices.finishedGoods));
    baseUom_->setSuggestions(BomChoicesState::codes(choices.units));
    if (choices.status == FetchingStatus::error)
        CustomDialogBox::errorMessage(this, choices.message);
}

// Sends the code and unit of the matching product, or empties both when there is none. If "FG-100"
// with unit "pcs" exists but "FG-10" does not, deleting the last zero clears the code and the unit
// together, so a unit never stays behind from another product.
void BillOfMaterialFormPage::onItemCodeText(const QString &text)
{
    const ProductModel *found = BomChoicesState::find(choices_.state().finishedGoods, text);
    bloc_.add(BoMEvents::ItemCodeChanged {found ? found->itemCode : QString()});
    bloc_.add(BoMEvents::UomChanged {found ? found->uom : QString()});
    // The box is set here because render() does not write the unit back from the state.
    uom_->setText(found ? found->uom : QString());
}

// Messages appear for inputs marked invalid, not for untouched ones, so a new form opens without
// complaints.
void BillOfMaterialFormPage::render()
{
    const CreateUpdateBoMState &state = bloc_.state();
    showMessageIf(itemCodeMessage_, state.fItemCode.status() == InputStatus::invalid,
        tr("Invalid Item Code"));
    showMessageIf(
        quantityMessage_, state.fQuantity.status() == InputStatus::invalid, tr("Required field!"));
    showMessageIf(baseWeightMessage_, state.fBaseWeight.status() == InputStatus::invalid,
        tr("Required field!"));
    showMessageIf(
        baseUomMessage_, state.fBaseUom.status() == InputStatus::invalid, tr("Invalid base uom"));
    // The saved flag is tested as well, because any later redraw would otherwise switch the button
    // on again for a valid form.
    submit_->setEnabled(!saved_ && isValidated(state.status));
}

void BillOfMaterialFormPage::rebuildRows()
{
    // Remembered for react(), which compares it with the bloc's rows to decide whether another
    // rebuild is needed.
    shownRows_ = bloc_.state().fRows.value();
    auto next = std::make_unique<BomRowDataSource>(bloc_.state().fRows.rows(), rowsPerPage_);
    // The proxy is moved to the new source first; the assignment below then destroys the old one,
    // which by now has no user.
    rowsProxy_.setSourceModel(next.get());
    rowsSource_ = std::move(next);
    // Done once. Later rebuilds change what lies under the proxy, while the grid keeps the same
    // model.
    if (!rowsGrid_->model())
        rowsGrid_->setModel(&rowsProxy_);
    applyColumns(rowsGrid_->horizontalHeader(), BomRowTableSettings::columnName(),
        int(BomRowTableSettings::columnName().size()) - 1, ColumnSpread::shareWidth);
    rowsPager_->setTotal(rowsSource_->visibleCount());
    rowsPager_->resetToFirstPage();
}

void BillOfMaterialFormPage::openRowMenu(const QModelIndex &index)
{
    // The grid shows the sorted proxy, so its row number must be mapped back before it can index
    // the source's page. After sorting, the first row on screen may be the fourth of the page.
    const QModelIndex source = rowsProxy_.mapToSource(index);
    // Copied, because the menu actions run later and a rebuild may have replaced the source by
    // then. The position stored with the row is what the bloc's events take; the row number within
    // the page would point at another row on later pages.
    const VisibleBomRow chosen = rowsSource_->paginatedDatas().at(source.row());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("rowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *edit = menu->addAction(QIcon(QStringLiteral(":/assets/icons/pencil.svg")), tr("Edit"));
    edit->setObjectName(QStringLiteral("editRow"));
    QAction *remove
        = menu->addAction(QIcon(QStringLiteral(":/assets/icons/bin.svg")), tr("Remove"));
    remove->setObjectName(QStringLiteral("removeRow"));
    connect(edit, &QAction::triggered, this, [this, chosen] {
        (new BoMRowForm(context_, bloc_, chosen.row, chosen.position, window()))->open();
    });
    connect(remove, &QAction::triggered, this, [this, chosen] {
        CustomDialogBox::warningMessage(this, tr("Are you sure you want to remove this row?"),
            [self = QPointer<BillOfMaterialFormPage>(this), position = chosen.position] {
                if (self)
                    self->bloc_.add(BoMEvents::BomRowRemoved {position});
            });
    });
    // The cell's rectangle is in viewport coordinates, so the viewport and not the grid converts
    // it. The menu opens just below the cell.
    const QRect cell = rowsGrid_->visualRect(index);
    menu->popup(rowsGrid_->viewport()->mapToGlobal(cell.bottomLeft()));
}

// Handles every state change of the editor's bloc, from a typed character to the end of a save.
void BillOfMaterialFormPage::react()
{
    const CreateUpdateBoMState &state = bloc_.state();
    // Typing also changes the state, so overlay and dialogs are tied to a change of status.
    // Otherwise an error message would open again with each state that still carries the failure.
    if (state.status != lastStatus_) {
        lastStatus_ = state.status;
        if (state.status == FormStatus::submissionInProgress) {
            overlay_.showSaving();
        } else if (state.status == FormStatus::submissionFailure) {
            // Hidden before the message opens, so that the overlay does not cover it.
            overlay_.hide();
            // The list behind shows what the server holds, so the user can check.
            if (state.mayHaveBeenSaved && args_.onRefresh)
                args_.onRefresh();
            CustomDialogBox::errorMessage(this, state.message);
        } else if (state.status == FormStatus::submissionCanceled) {
            overlay_.hide(); // called off: the form stays as the user left it
        } else if (state.status == FormStatus::submissionSuccess) {
            overlay_.hide();
            // From here on the form cannot be submitted again, and leaving it asks no question.
            saved_ = true;
            submit_->setEnabled(false);
            // Copied out of the page because closing the form may destroy it together with its
            // arguments. The refresh still has to run afterwards, and it runs even if the page
            // went before the message was dismissed.
            auto onRefresh = args_.onRefresh;
            AppRouter &router = context_.router;
            CustomDialogBox::successMessage(this, savedMessage(state.message),
                [&router, onRefresh, self = QPointer<BillOfMaterialFormPage>(this)] {
                    if (self)
                        router.closeBomForm();
                    if (onRefresh)
                        onRefresh();
                });
        }
    }
    // Comes after the status handling, so that it already sees the saved flag.
    render();
    // Only a change of the rows rebuilds them: typing in a field keeps the
    // rows table on its page.
    if (state.fRows.value() != shownRows_)
        rebuildRows();
}

// Makes sure the success message names the item code. A server text that already contains it, or a
// form without a code, gives the server text unchanged.
QString BillOfMaterialFormPage::savedMessage(const QString &serverMessage) const
{
    const QString itemCode = bloc_.state().fItemCode.value();
    if (itemCode.isEmpty() || serverMessage.contains(itemCode))
        return serverMessage;
    const QString named = tr("Bill of materials %1 saved.").arg(itemCode);
    // A message that only names the server's own number says nothing more.
    static const QRegularExpression onlyTheNumber(
        QStringLiteral("^Bill of materials \\d+ (updated|created)\\.?$"));
    // For "FG-100", both an empty answer and "Bill of materials 12 updated" give just "Bill of
    // materials FG-100 saved." The pattern covers the whole text, so an answer with anything more
    // is kept on a second line.
    if (serverMessage.trimmed().isEmpty()
        || onlyTheNumber.match(serverMessage.trimmed()).hasMatch())
        return QString(named);
    return named + u'\n' + serverMessage;
}
