#pragma once
// Shared set-up of the services tests: a main window on a real working copy in a temporary folder,
// with its section editor and composer, and message boxes answered from a script.
#include <QTabWidget>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QPersistentModelIndex>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "CommandComposerDialog.h"
#include "IconLibrary.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "MainWindow.h"
#include "ServicesPage.h"
#include "SectionEditorDialog.h"
#include "ServiceListModel.h"
#include "WorkingCopy.h"
#include "ui_fixture_common.h"

namespace services_test {

using ui_test::Control;
using ui_test::ReadBytes;
using ui_test::WhenModal;
using ui_test::WriteBytes;

// The working copy holds DOS line ends.
inline std::string Dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A row of the list as a test holds it: the caption cell, followed through changes of the rows;
// false when the list has no such row.
class ListItem {
public:
    ListItem() = default;
    explicit ListItem(const QModelIndex& caption) : caption_(caption) {}
    explicit operator bool() const { return caption_.isValid(); }
    operator QModelIndex() const { return caption_; }
    QModelIndex index() const { return caption_; }
    QVariant data(int role) const { return caption_.data(role); }
    QString text() const { return caption_.data().toString(); }
    QIcon icon() const { return caption_.data(Qt::DecorationRole).value<QIcon>(); }

private:
    QPersistentModelIndex caption_;
};

class Fixture : public ui_test::ScriptedMessageBoxes {
public:
    Fixture() {
        QVERIFY(dir_.isValid());
        const std::string folder = dir_.path().toStdString() + "/";
        vellicor::SetWorkFolders(folder, folder + "fallback");
#ifdef VELLICOR_ICON_LIBRARY
        vellicor::SetIconLibraryFolder(QFileInfo(QStringLiteral(VELLICOR_ICON_LIBRARY)).path());
#endif
        form = std::make_unique<MainWindow>();
        TheMainWindow = form.get();
        items_ = Control<ServiceListModel>("serviceRows");
    }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }

    // A control of the main window by its objectName.
    template <class T>
    T* Control(const char* name) const {
        return ui_test::Control<T>(form.get(), name);
    }

    // Opens the configuration text (Unix line ends) as Open does: copy in, load, fill the list.
    void Open(const std::string& text, const std::string& fileName = "smb.conf") {
        const std::string source = Folder() + fileName;
        WriteBytes(source, text);
        form->CurrentDocument().Open(source);
        form->DocumentPresent = true;
        form->Services()->FillServiceList();
        // The services page, where the user works the list: its commands serve there.
        Control<QTabWidget>("visualPages")->setCurrentWidget(Control<QWidget>("servicesTab"));
    }

    std::string Work() const { return ReadBytes(form->CurrentDocument().WorkFile()); }

    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        vellicor::ProfileFile(form->CurrentDocument().WorkFile()).ReadSections(names);
        return names;
    }
    std::string Value(const std::string& section, const std::string& key) const {
        return vellicor::ProfileFile(form->CurrentDocument().WorkFile()).ReadString(section, key, "<absent>");
    }

    ServiceListModel* Items() const { return items_; }
    int Rows() const { return items_->rowCount(); }
    ListItem ItemAt(int row) const { return ListItem(items_->index(row, 0)); }
    std::string Caption(int row) const { return ServicesPage::ServiceName(ItemAt(row)); }
    QString Cell(int row, int column) const { return items_->index(row, column).data().toString(); }
    std::vector<std::string> Captions() const {
        std::vector<std::string> all;
        for (int row = 0; row < Rows(); ++row) all.push_back(Caption(row));
        return all;
    }
    int RowOf(const std::string& caption) const {
        for (int row = 0; row < Rows(); ++row)
            if (Caption(row) == caption) return row;
        return -1;
    }
    ListItem Item(const std::string& caption) const {
        const int row = RowOf(caption);
        return row < 0 ? ListItem() : ItemAt(row);
    }
    void Select(const std::string& caption) {
        const ListItem item = Item(caption);
        QVERIFY2(item, caption.c_str());
        Control<QListView>("serviceIconView")
            ->selectionModel()
            ->setCurrentIndex(item.index(), QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<MainWindow> form;

private:
    ui_test::PrivateSettings settings_;  // the form reads the recent files
    QTemporaryDir dir_;
    ServiceListModel* items_ = nullptr;
};

} // namespace services_test
