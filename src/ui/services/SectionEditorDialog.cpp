/*
 * Fills the tabbed section editor from a service's settings and puts the user's edits back into
 * such settings. ShowService keeps a copy of what it was given in loaded_ and notes what each
 * text, number and list control then displays; StoreService compares the controls with those notes
 * and returns the loaded value for whatever was not touched. AddCopySource belongs between the
 * two, since ShowService empties the list it adds to. Parameters the installed Samba does not know
 * are disabled, and a disabled text field or check box counts as untouched.
 */
#include "SectionEditorDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>
#include <algorithm>

#include "AccessPage.h"
#include "AllParametersView.h"
#include "ManglingCharDialog.h"
#include "FieldValues.h"
#include "SingleLineGuard.h"
#include "RefusedValueMark.h"
#include "CommandComposerDialog.h"
#include "MessageBox.h"
#include "Model.h"
#include "ParameterCatalogue.h"
#include "ParmTable.h"
#include "TextHelpers.h"
#include "WindowFit.h"

using vellicor::Text;
using vellicor::ServiceSettings;

SectionEditorDialog* SectionEditor = nullptr;

SectionEditorDialog::~SectionEditorDialog() {
    // A newer dialog may have taken the pointer over, so only the dialog it names clears it.
    if (SectionEditor == this) SectionEditor = nullptr;
}

namespace {

const QString NotImplemented = QStringLiteral("This function isn't implemented yet!");
const QString NoComposer = QStringLiteral("This composer isn't implemented yet!");

// An unset text and an empty one look the same in the field. The field's content alone cannot tell
// them apart, so StoreService goes back to loaded_ for an untouched field.
QString Shown(const Text& text) { return text ? QString::fromLocal8Bit(*text) : QString(); }
std::string Typed(const QString& text) { return text.toLocal8Bit().toStdString(); }

// One octal digit as a list index; a digit the lists cannot show selects nothing.
int MaskIndex(int digit) { return digit >= 0 && digit <= 7 ? digit : -1; }

void SorryBox(const QString& text) {
    vellicor::MessageBox(QStringLiteral("Sorry"), text, vellicor::MsgButtons::Ok,
                         vellicor::MsgIcon::Information);
}

} // namespace

SectionEditorDialog::SectionEditorDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SectionEditorDialog"));
    setWindowTitle(QStringLiteral("Sections Configuration"));
    setModal(true);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    // Captions, object names and pages go together by index: a tab added or moved here needs the
    // same change in all three and in the Build calls.
    const QStringList captions = {QStringLiteral("Basics"), QStringLiteral("Printers"),
                                  QStringLiteral("Users / Restrictions"), QStringLiteral("Commands / Misc"),
                                  QStringLiteral("Toggles")};
    const char* const pageNames[] = {"basicsPage", "printersPage", "usersPage", "commandsPage", "togglesPage"};
    QWidget* pages[5];
    for (int i = 0; i < 5; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QString::fromLatin1(pageNames[i]));
    }
    BuildBasicsTab(pages[0]);
    BuildPrintersTab(pages[1]);
    BuildUsersTab(pages[2]);
    BuildCommandsTab(pages[3]);
    BuildTogglesTab(pages[4]);
    for (int i = 0; i < 5; ++i) tabs->addTab(ScrollingPage(pages[i]), captions[i]);  // a small screen scrolls
    BuildAllParametersTab();
    accessPage = new AccessPage;
    tabs->addTab(accessPage, QStringLiteral("Access"));
    connect(accessPage, &AccessPage::ParameterChosen, this, [this](const QString& name) {
        // The tab is brought to the front first, so the row is selected in a table the user can
        // see.
        tabs->setCurrentWidget(allParametersView);
        allParametersView->SelectParameter(name.toStdString());
    });

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("buttonPanel"));
    okButton = new QPushButton(bottom);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    abortButton = new QPushButton(bottom);
    abortButton->setObjectName(QStringLiteral("abortButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(abortButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(abortButton);
    buttons->addStretch();

    placeNote = new QLabel(this);
    placeNote->setObjectName(QStringLiteral("placeNote"));
    placeNote->setWordWrap(true);
    placeNote->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(placeNote);
    layout->addWidget(tabs, 1);
    layout->addWidget(bottom);

    // textChanged is raised for text set by code as well as typed text, so the title also follows
    // a name filled in when a section is loaded.
    connect(serviceNameEdit, &QLineEdit::textChanged, this, &SectionEditorDialog::ShowNameInTitle);
    GuardSingleLineEdits(this);
    resize(636, 421);
    okButton->setText(tr("&OK"));
    abortButton->setText(tr("&Abort"));
}

void SectionEditorDialog::ShowPlaceNote(const QString& text) {
    // An empty text hides the label, which gives its room in the layout back to the tabs.
    placeNote->setText(text);
    placeNote->setVisible(!text.isEmpty());
}

void SectionEditorDialog::ShowNameInTitle(const QString& text) {
    setWindowTitle(QStringLiteral("Sections Configuration - [") + text + QStringLiteral("]"));
}

// The code lives in manglingCode_, which StoreService reads; the button merely displays it. Both
// loading a section and the picker come through here, so the two cannot drift apart.
void SectionEditorDialog::SetManglingCode(unsigned char code) {
    const bool changed = code != manglingCode_;
    manglingCode_ = code;
    QString caption = AnsiCharText(code);
    if (caption == QStringLiteral("&")) caption = QStringLiteral("&&");  // not an access key
    manglingCharButton->setText(caption);
    // Setting the same code again leaves the table alone.
    if (changed && allParametersView) ShowFieldInTable(manglingRow_);
}

void SectionEditorDialog::ShowService(const ServiceSettings& service, const vellicor::DocumentSettings& readings) {
    // The controls raise their change signals for values set by code too, so syncing_ stays true
    // during the filling. It returns to its former value however this function is left, by an
    // exception as well.
    const QScopedValueRollback filling(syncing_, true);
    loaded_ = service;
    copyList->clear();
    copyList->addItem(NoCopySource);
    copyList->setCurrentIndex(0);
    filledCopy_ = 0;

    for (auto& binding : texts_) {
        binding.edit->setText(Shown(service.*binding.field));
        binding.edit->setCursorPosition(0);
        // Read back from the control rather than taken from the service, because a line edit may
        // hold something other than what it was given, for instance when its length is limited.
        binding.filled = binding.edit->text();
    }
    for (const auto& binding : bools_) {
        // An inverted box shows the opposite of its field: a true field leaves it unchecked, and
        // StoreService turns the unchecked box back into true.
        binding.box->setChecked(binding.inverted ? !(service.*binding.field) : service.*binding.field);
        MarkRefusedValue(binding.box, vellicor::RefusedTextOf(readings, binding.field));
    }
    for (auto& binding : numbers_) {
        binding.spin->setValue(service.*binding.field);
        // A spin box forces a value into its range. With a maximum of 100, a loaded 250 shows as
        // 100 and "100" is noted here, so StoreService still returns 250 unless the user changes
        // it.
        binding.filled = binding.spin->text();
        MarkRefusedValue(binding.spin, vellicor::RefusedTextOf(readings, binding.field));
    }

    // The mask's octal digits are held as a decimal number (0744 as 744); the lists show the last three.
    const int mask = service.CreateMask;
    QComboBox* lists[] = {createMaskUserList, createMaskGroupList, createMaskAllList};
    const int digits[] = {mask / 100 % 10, mask / 10 % 10, mask % 10};
    for (int i = 0; i < 3; ++i) {
        lists[i]->setCurrentIndex(MaskIndex(digits[i]));
        // A digit of 8 or 9 selects nothing and notes -1, so the untouched list still matches its
        // note and the digit is kept.
        filledMask_[i] = lists[i]->currentIndex();
    }

    // Any value but 0 and 1 selects nothing; StoreService then keeps the loaded value until the
    // user picks an entry.
    defaultCaseList->setCurrentIndex(service.DefaultCase == 0 || service.DefaultCase == 1 ? service.DefaultCase : -1);
    filledCase_ = defaultCaseList->currentIndex();

    // Where char is signed, codes above 127 are negative: -28 becomes 228 here, and StoreService
    // casts it back to the same char.
    SetManglingCode(static_cast<unsigned char>(service.ManglingChar));
    // Comes after the refused-value marks, so that MarkIgnored has the last word on a control's
    // tool tip.
    MarkFieldsSambaIgnores();
}

namespace {

// "4.17" of "4.17.12-Debian": the version as the user names it.
QString MajorMinor(const std::string& version) {
    const QStringList parts = QString::fromStdString(version).split('.');
    if (parts.size() < 2) return QString::fromStdString(version);
    QString minor;
    // Stops at the first character that is no digit, so "4.17rc1" gives "4.17"; a second part
    // without a leading digit is kept whole.
    for (const QChar c : parts[1]) {
        if (!c.isDigit()) break;
        minor += c;
    }
    return parts[0] + '.' + (minor.isEmpty() ? parts[1] : minor);
}

// Whether the installed Samba knows a name of the group that starts at the row; with no Samba
// installed every field counts as known.
bool SambaKnowsGroup(std::size_t parmRow) {
    if (vellicor::InstalledParameters().Empty()) return true;
    const vellicor::RowGroup group = vellicor::GroupOf(parmRow);
    // One known name is enough, as the rows of a group count as one parameter here. End lies one
    // past the last row.
    for (std::size_t row = group.First; row < group.End; ++row)
        if (vellicor::SambaParameterOf(vellicor::ParmTable[row])) return true;
    return false;
}

// A control of a parameter Samba ignores shows the file's value, disabled, with a note saying why;
// another is enabled, and loses the note should it have had one.
void MarkIgnored(QWidget* control, bool ignored, const QString& note) {
    if (!control) return;
    control->setEnabled(!ignored);
    if (ignored) {
        control->setToolTip(note);
        control->setProperty("ignoredBySamba", true);
    } else if (control->property("ignoredBySamba").toBool()) {
        control->setProperty("ignoredBySamba", false);
        // A control that also carries a refused value keeps its tool tip, which by now tells of
        // the file's text and no longer of Samba ignoring it.
        if (!control->property("refusedValue").toBool()) control->setToolTip(QString());
    }
}

} // namespace

// Runs at each ShowService and sets both states, so marks from an earlier run are undone once a
// parameter is known. StoreService relies on the enabled state set here.
void SectionEditorDialog::MarkFieldsSambaIgnores() {
    const QString note = QStringLiteral("not known to Samba %1; Samba ignores it")
                             .arg(MajorMinor(vellicor::InstalledParameters().Version()));
    for (const auto& binding : texts_) {
        // Row 0 stands for a control without a parameter row, which is never marked as ignored.
        const bool ignored = binding.parmRow && !SambaKnowsGroup(binding.parmRow);
        MarkIgnored(binding.edit, ignored, note);
        // The buttons beside a field follow its state, so they cannot be used to change a disabled
        // field.
        for (const auto& [edit, button] : fieldButtons_)
            if (edit == binding.edit) MarkIgnored(button, ignored, note);
    }
    for (const auto& binding : bools_) MarkIgnored(binding.box, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
    for (const auto& binding : numbers_)
        MarkIgnored(binding.spin, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
    for (const auto& binding : others_)
        MarkIgnored(binding.control, binding.parmRow && !SambaKnowsGroup(binding.parmRow), note);
}

void SectionEditorDialog::AddCopySource(const std::string& name) {
    // The item carries the name's own bytes beside its decoded caption; StoreService takes those
    // bytes, so a name that does not decode cleanly still reaches the settings unchanged.
    copyList->addItem(QString::fromLocal8Bit(name), QByteArray::fromStdString(name));
    if (loaded_.Copy && vellicor::SameText(name, *loaded_.Copy)) {
        copyList->setCurrentIndex(copyList->count() - 1);
        // The loaded source becomes the untouched choice, so StoreService returns it as the file
        // spells it.
        filledCopy_ = copyList->currentIndex();
    }
}

// Needs an earlier ShowService for the values to compare with. Qt also reports a control as
// disabled when its page or dialog is, so calling this while a parent is disabled would drop the
// edits of texts and boxes.
void SectionEditorDialog::StoreService(ServiceSettings& service) const {
    for (const auto& binding : texts_) {
        const QString text = binding.edit->text();
        service.*binding.field =
            text == binding.filled || !binding.edit->isEnabled() ? loaded_.*binding.field : Text(Typed(text));
    }
    for (const auto& binding : bools_) {
        const bool checked = binding.box->isChecked();
        // A parameter Samba ignores keeps what the file gives it: the editor never writes one.
        service.*binding.field = !binding.box->isEnabled() ? loaded_.*binding.field
                                 : binding.inverted        ? !checked
                                                           : checked;
    }
    for (const auto& binding : numbers_) {
        const QString text = binding.spin->text();
        int32_t value = 0;
        // The comparison uses the full text, as the note does, while the number is read from
        // cleanText, which lacks any prefix or suffix. Text that is no integer leaves the loaded
        // value.
        service.*binding.field = text != binding.filled && vellicor::TryReadInteger(Typed(binding.spin->cleanText()), value)
                                     ? value
                                     : loaded_.*binding.field;
    }

    const int indexes[] = {createMaskUserList->currentIndex(), createMaskGroupList->currentIndex(), createMaskAllList->currentIndex()};
    if (indexes[0] == filledMask_[0] && indexes[1] == filledMask_[1] && indexes[2] == filledMask_[2]) {
        service.CreateMask = loaded_.CreateMask;
    } else {
        // A list the user did not touch keeps the file's digit, and a leading digit no list shows stays.
        const int loaded = loaded_.CreateMask;
        const int loadedDigits[] = {loaded / 100 % 10, loaded / 10 % 10, loaded % 10};
        // Dividing and multiplying by 1000 leaves just the digits above the last three. With 1744
        // loaded and the group list changed to 5, the sum is 1000 + 700 + 50 + 4 = 1754.
        int masked = loaded / 1000 * 1000;
        const int weights[] = {100, 10, 1};
        for (int i = 0; i < 3; ++i) {
            // A touched list left without a selection has index -1 and counts as 0.
            const int digit = indexes[i] == filledMask_[i] ? loadedDigits[i] : std::max(indexes[i], 0);
            masked += weights[i] * digit;
        }
        service.CreateMask = masked;
    }

    const int caseIndex = defaultCaseList->currentIndex();
    service.DefaultCase = caseIndex == filledCase_ || caseIndex < 0 ? loaded_.DefaultCase : caseIndex;

    service.ManglingChar = static_cast<char>(manglingCode_);

    const int copyIndex = copyList->currentIndex();
    service.Copy = copyIndex == filledCopy_ || copyIndex <= 0
                       ? loaded_.Copy
                       : Text(copyList->itemData(copyIndex).toByteArray().toStdString());
}

void SectionEditorDialog::ComposeCommandClick(QLineEdit* field) {
    // Without a composer the click does nothing.
    if (CommandComposer) CommandComposer->ComposeCommandInto(field);
}

void SectionEditorDialog::ChoosePathClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::ChooseUsersClick() { SorryBox(NotImplemented); }
void SectionEditorDialog::ComposeHostsClick() { SorryBox(NoComposer); }
void SectionEditorDialog::ComposeMangledMapClick() { SorryBox(NoComposer); }

void SectionEditorDialog::PickManglingCharClick() {
    ManglingCharDialog picker(this);
    // The code is read while the picker still exists, as it ends with this function. A cancelled
    // picker leaves the old character.
    if (picker.exec() == QDialog::Accepted) SetManglingCode(picker.CurrentCode());
}
