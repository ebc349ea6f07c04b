// The section editor's "All parameters" tab and its join with the other tabs: one state for both, a
// change on either side shows on the other at once, and OK writes each value once (the other tabs'
// controls carry the values they hold; the table writes the rest).
#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QToolButton>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>

#include "AccessPage.h"
#include "AllParametersView.h"
#include "FieldValues.h"
#include "ParameterCatalogue.h"
#include "ParameterHelpText.h"
#include "ParameterRows.h"
#include "ParmTable.h"
#include "SambaReading.h"
#include "SectionEditorDialog.h"
#include "Model.h"
#include "ValueText.h"
#include "WindowFit.h"

using vellicor::ParmTable;
using vellicor::ServiceSettings;

namespace {

// The primary row of the parameter table whose field is this member of the record.
template <class Member>
std::size_t PrimaryRowOf(Member ServiceSettings::*field) {
    // A row's target is a variant of member pointers: get_if drops rows whose field has another
    // type, and the rest are compared with the field. The result is the first row of the match's
    // group, so synonyms of one parameter lead to the same row.
    for (std::size_t row = vellicor::FirstLocalRow; row < vellicor::ParmCount; ++row) {
        const auto& target = vellicor::TargetField(ParmTable[row], static_cast<const ServiceSettings*>(nullptr));
        const auto* member = std::get_if<Member ServiceSettings::*>(&target);
        if (member && *member == field) return vellicor::GroupOf(row).First;
    }
    return 0;  // a field without a row (the service's name)
}

// The local row of the parameter table for a name, with the value turned into that row's sense when
// the two names hold opposite senses of one flag.
struct TableRow {
    std::size_t Row;
    std::string Value;
};

std::optional<TableRow> LocalRowFor(const std::string& name, const std::string& value) {
    const auto& catalogue = vellicor::InstalledParameters();
    const vellicor::SambaParameter* named = catalogue.Find(name);
    // The name itself is tried first, and a row found under it keeps the value as it is. The other
    // names of its group follow, for a name the table does not carry.
    std::vector<std::string> candidates{name};
    if (named)
        for (const vellicor::SambaParameter* other : catalogue.GroupOf(*named)) candidates.push_back(other->Name);
    for (const std::string& candidate : candidates) {
        const auto row = vellicor::RowOfKey(candidate);
        if (!row || *row < vellicor::FirstLocalRow) continue;
        const vellicor::SambaParameter* carrier = catalogue.Find(candidate);
        // In Samba, writeable and read only are such a pair: a yes for one becomes the text for
        // false under the other. A value that is not a flag passes unchanged.
        std::string text = value;
        if (named && carrier && named->Inverse != carrier->Inverse)
            if (const auto flag = vellicor::SambaBool(value)) text = vellicor::BoolToText(!*flag);
        return TableRow{*row, text};
    }
    return std::nullopt;
}

} // namespace

// Needs the other tabs to be built already: it walks their bindings in texts_, bools_ and numbers_
// and connects their lists.
void SectionEditorDialog::BuildAllParametersTab() {
    allParametersView = new AllParametersView;
    allParametersView->setObjectName(QStringLiteral("AllParametersView"));
    tabs->addTab(allParametersView, QStringLiteral("All parameters"));

    // Bindings remember their primary row, which is how both directions of the join find each
    // other; looking it up here saves a search of the table on each change.
    for (auto& binding : texts_) binding.parmRow = PrimaryRowOf(binding.field);
    for (auto& binding : bools_) binding.parmRow = PrimaryRowOf(binding.field);
    for (auto& binding : numbers_) binding.parmRow = PrimaryRowOf(binding.field);
    for (const auto& binding : texts_)
        if (binding.parmRow)
            connect(binding.edit, &QLineEdit::textChanged, this, [this, row = binding.parmRow] { ShowFieldInTable(row); });
    for (const auto& binding : bools_)
        connect(binding.box, &QCheckBox::toggled, this, [this, row = binding.parmRow] { ShowFieldInTable(row); });
    for (const auto& binding : numbers_)
        connect(binding.spin, &QSpinBox::valueChanged, this, [this, row = binding.parmRow] { ShowFieldInTable(row); });
    // The fields the other tabs hold in controls of their own kind.
    const std::size_t maskRow = PrimaryRowOf(&ServiceSettings::CreateMask);
    const auto showMask = [this](const ServiceSettings& values) {
        const int mask = values.CreateMask;
        // The mask is a decimal number whose digits read as octal ones: 744 gives 7, 4 and 4. A
        // digit of 8 or 9 is no permission value and leaves its list without a selection.
        const int digits[] = {mask / 100 % 10, mask / 10 % 10, mask % 10};
        QComboBox* lists[] = {createMaskUserList, createMaskGroupList, createMaskAllList};
        for (int i = 0; i < 3; ++i) lists[i]->setCurrentIndex(digits[i] >= 0 && digits[i] <= 7 ? digits[i] : -1);
    };
    for (QComboBox* list : {createMaskUserList, createMaskGroupList, createMaskAllList}) {
        // The three lists make up one parameter, so they share a row, and a change of one sends
        // the whole mask to the table.
        others_.push_back({list, maskRow, showMask});
        connect(list, &QComboBox::currentIndexChanged, this, [this, maskRow] { ShowFieldInTable(maskRow); });
    }
    const std::size_t caseRow = PrimaryRowOf(&ServiceSettings::DefaultCase);
    others_.push_back({defaultCaseList, caseRow, [this](const ServiceSettings& values) {
                           defaultCaseList->setCurrentIndex(values.DefaultCase == 0 || values.DefaultCase == 1 ? values.DefaultCase : -1);
                       }});
    connect(defaultCaseList, &QComboBox::currentIndexChanged, this, [this, caseRow] { ShowFieldInTable(caseRow); });
    manglingRow_ = PrimaryRowOf(&ServiceSettings::ManglingChar);
    others_.push_back({manglingCharButton, manglingRow_, [this](const ServiceSettings& values) {
                           SetManglingCode(static_cast<unsigned char>(values.ManglingChar));
                       }});

    connect(allParametersView, &AllParametersView::Edited, this, [this](const QByteArray& name, const QByteArray& value) {
        ShowTableValueInField(name.toStdString(), value.toStdString());
    });

    // A table of four columns and its help need more room than the other tabs' fields.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        // The window only grows: from 900 by 500 it asks for 900 by 600, keeping the larger width.
        if (tabs->currentWidget() == allParametersView)
            ResizeWithinScreen(this, QSize(std::max(width(), 820), std::max(height(), 600)));
    });

    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, &SectionEditorDialog::HelpForFocus);
}

void SectionEditorDialog::ShowAllParameters(const std::string& file, const std::string& section) {
    allParametersView->ShowSection(file, section);
}

void SectionEditorDialog::ShowAccess(const std::string& source, const std::string& workFile, const std::string& section) {
    // A section without a source of its own is looked up in the work file.
    accessPage->ShowShare(source.empty() ? workFile : source, workFile, section);
}

void SectionEditorDialog::ShowFieldInTable(std::size_t parmRow) {
    // Stops the echo: a value that ShowTableValueInField puts into a control fires that control's
    // signal, which would lead back here and rewrite the cell being edited. Row 0 means the field
    // has no row.
    if (syncing_ || !parmRow) return;
    const QScopedValueRollback syncing(syncing_, true);
    // Starts from the loaded record and lays the controls' values over it, so fields without a
    // control keep what was loaded.
    ServiceSettings values = loaded_;
    StoreService(values);
    const vellicor::Text text = vellicor::FieldText(ParmTable[parmRow], values);
    allParametersView->ShowValueFromElsewhere(ParmTable[parmRow].Name, text.value_or(""));
}

void SectionEditorDialog::ShowTableValueInField(const std::string& name, const std::string& value) {
    if (syncing_) return;
    const auto row = LocalRowFor(name, value);
    if (!row) return;
    const std::size_t group = vellicor::GroupOf(row->Row).First;
    // No control stands for this parameter, so the value stays in the table, which writes it on
    // OK.
    if (!ControlOfGroup(group)) return;
    ServiceSettings values = loaded_;
    StoreService(values);
    // Text that does not fit the field ends here, before a control is touched; the other tabs keep
    // their last good value.
    if (!vellicor::AssignFromText(ParmTable[row->Row], values, row->Value)) return;
    // Set before the controls change, as their signals fire at once, and put back on leaving the
    // function.
    const QScopedValueRollback syncing(syncing_, true);
    for (const auto& binding : texts_)
        if (binding.parmRow == group) binding.edit->setText(values.*binding.field ? QString::fromLocal8Bit(*(values.*binding.field)) : QString());
    // An inverted box shows the opposite of its field: a field that is true clears the box.
    for (const auto& binding : bools_)
        if (binding.parmRow == group) binding.box->setChecked(binding.inverted ? !(values.*binding.field) : values.*binding.field);
    for (const auto& binding : numbers_)
        if (binding.parmRow == group) binding.spin->setValue(values.*binding.field);
    for (const auto& binding : others_)
        if (binding.parmRow == group) binding.show(values);
}

// Expects the first row of a group, since that is what the bindings hold; another row of the group
// finds nothing. Text fields may hold row 0, for no row, so they must not match a request for 0.
QWidget* SectionEditorDialog::ControlOfGroup(std::size_t parmRow) const {
    for (const auto& binding : texts_)
        if (binding.parmRow && binding.parmRow == parmRow) return binding.edit;
    for (const auto& binding : bools_)
        if (binding.parmRow == parmRow) return binding.box;
    for (const auto& binding : numbers_)
        if (binding.parmRow == parmRow) return binding.spin;
    for (const auto& binding : others_)
        if (binding.parmRow && binding.parmRow == parmRow) return binding.control;
    return nullptr;
}

bool SectionEditorDialog::HoldsParameter(const vellicor::ParameterRow& row) const {
    // Only the row matters here; the turned value is dropped. The lookup is the one
    // ShowTableValueInField uses, so both agree on which parameters have a control.
    const auto local = LocalRowFor(row.Name, row.Value);
    return local && ControlOfGroup(vellicor::GroupOf(local->Row).First);
}

void SectionEditorDialog::HelpForFocus() {
    QWidget* focus = focusWidget();
    if (!focus) return;
    if (allParametersView->isAncestorOf(focus)) return;  // the table has its own help pane
    // Searches backwards from the focus to a parameter by asking for the control of each local row
    // in turn.
    for (std::size_t row = vellicor::FirstLocalRow; row < vellicor::ParmCount; ++row) {
        QWidget* control = ControlOfGroup(row);
        // The focus can be on a part inside a control, so a control that contains the focused
        // widget counts as well.
        if (control && (control == focus || control->isAncestorOf(focus))) {
            const auto* parameter = vellicor::InstalledParameters().Find(ParmTable[row].Name);
            if (parameter) ShowHelpWindow(this, vellicor::InstalledParameters().PrimaryOf(*parameter).Name);
            return;
        }
    }
}
