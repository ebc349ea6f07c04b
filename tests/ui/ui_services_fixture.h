#pragma once
// Shared set-up of the services tests: a main window on a real working copy in a temporary folder,
// the section editor and the composer, and message boxes answered from a script.
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "IconLibrary.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "Sdimain.h"
#include "Section.h"
#include "WorkingCopy.h"

namespace services_test {

struct AskedBox {
    QString caption, text;
    vellicor::MsgButtons buttons;
    vellicor::MsgIcon icon;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The working copy holds DOS line ends.
inline std::string Dos(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class Fixture {
public:
    Fixture() {
        QVERIFY(dir_.isValid());
        const std::string folder = dir_.path().toStdString() + "/";
        vellicor::SetWorkFolders(folder, folder + "fallback");
        vellicor::SetMessageBoxHandler([this](const QString& caption, const QString& text,
                                              vellicor::MsgButtons buttons, vellicor::MsgIcon icon) {
            asked.push_back({caption, text, buttons, icon});
            if (buttons == vellicor::MsgButtons::Ok) return vellicor::MsgResult::Ok;
            if (answers.empty()) {
                unexpected = true;
                return vellicor::MsgResult::No;
            }
            const vellicor::MsgResult answer = answers.front();
            answers.pop_front();
            return answer;
        });
#ifdef VELLICOR_ICON_LIBRARY
        vellicor::SetIconLibraryFolder(QFileInfo(QStringLiteral(VELLICOR_ICON_LIBRARY)).path());
#endif
        CommandForm = new TCommandForm;
        SectionForm = new TSectionForm;
        form = std::make_unique<TSDIAppForm>();
        SDIAppForm = form.get();
    }
    ~Fixture() {
        form.reset();
        delete SectionForm;
        SectionForm = nullptr;
        delete CommandForm;
        CommandForm = nullptr;
        vellicor::SetMessageBoxHandler({});
    }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }

    // Opens the configuration text (Unix line ends) as Open does: copy in, load, fill the list.
    void Open(const std::string& text, const std::string& fileName = "smb.conf") {
        const std::string source = Folder() + fileName;
        WriteBytes(source, text);
        vellicor::MakeWorkFileName(source);
        vellicor::CopyUnixToDos(vellicor::SourceFile, vellicor::WorkFile);
        vellicor::LoadGlobals(vellicor::WorkFile);
        vellicor::LoadService(vellicor::WorkFile, "GLOBAL");
        vellicor::DefaultService = vellicor::CurrentService;
        form->DocumentPresent = true;
        form->DocumentUntitled = false;
        form->FillServiceList();
    }

    std::string Work() const { return ReadBytes(vellicor::WorkFile); }

    std::vector<std::string> Sections() const {
        std::vector<std::string> names;
        vellicor::ProfileFile(vellicor::WorkFile).ReadSections(names);
        return names;
    }
    std::string Value(const std::string& section, const std::string& key) const {
        return vellicor::ProfileFile(vellicor::WorkFile).ReadString(section, key, "<absent>");
    }

    QStandardItemModel* Items() const { return form->ListItems; }
    int Rows() const { return form->ListItems->rowCount(); }
    std::string Caption(int row) const { return TSDIAppForm::ServiceName(form->ListItems->item(row, 0)); }
    QString Cell(int row, int column) const { return form->ListItems->item(row, column)->text(); }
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
    QStandardItem* Item(const std::string& caption) const {
        const int row = RowOf(caption);
        return row < 0 ? nullptr : form->ListItems->item(row, 0);
    }
    void Select(const std::string& caption) {
        QStandardItem* item = Item(caption);
        QVERIFY2(item, caption.c_str());
        form->ListView1Icons->selectionModel()->setCurrentIndex(item->index(), QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<TSDIAppForm> form;
    std::deque<vellicor::MsgResult> answers;
    std::vector<AskedBox> asked;
    bool unexpected = false;

private:
    QTemporaryDir dir_;
};

// Runs action on the next modal dialog as soon as it is shown (the caller then opens that dialog).
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* besides = nullptr) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [action, besides, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != besides && modal->isVisible()) {
            action(modal);
            *poll = nullptr;  // break the cycle
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace services_test
