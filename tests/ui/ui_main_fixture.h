#pragma once
// Shared set-up of the main window's tests: a temporary work folder, message boxes and the common
// dialogs answered from a script, and a main window with its composer and section editor.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandComposerDialog.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "MainWindow.h"
#include "ServicesPage.h"
#include "SectionEditorDialog.h"
#include "WorkingCopy.h"
#include "ui_fixture_common.h"

namespace main_test {

using ui_test::AskedBox;
using ui_test::Control;
using ui_test::Exists;
using ui_test::ScopeGuard;
using ui_test::ReadBytes;
using ui_test::WhenModal;
using ui_test::WriteBytes;

class Fixture : public ui_test::ScriptedMessageBoxes {
public:
    explicit Fixture(bool makeForm = true) {
        QVERIFY(dir_.isValid());
        const std::string folder = Folder();
        vellicor::SetWorkFolders(folder, folder + "fallback");
        vellicor::DialogHandlers handlers;
        handlers.file = [this](vellicor::FileDialogKind kind, const QString&) -> std::optional<QString> {
            fileAsked.push_back(kind);
            if (fileAnswers.empty()) return std::nullopt;
            const QString answer = fileAnswers.front();
            fileAnswers.pop_front();
            if (answer.isNull()) return std::nullopt;
            return std::optional<QString>(std::in_place, answer);
        };
        handlers.print = [this] {
            ++printAsked;
            return printAnswer;
        };
        handlers.printerSetup = [this] {
            ++setupAsked;
            return true;
        };
        vellicor::SetDialogHandlers(handlers);
        if (makeForm) {
            form = std::make_unique<MainWindow>();
            TheMainWindow = form.get();
        }
    }
    ~Fixture() {
        form.reset();
        vellicor::SetDialogHandlers({});
    }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    std::string Path(const std::string& name) const { return Folder() + name; }

    // A control of the main window by its objectName.
    template <class T>
    T* Control(const char* name) const {
        return ui_test::Control<T>(form.get(), name);
    }

    // Writes a configuration file into the temporary folder and opens it through the Open command.
    std::string OpenText(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        WriteBytes(path, text);
        OpenFile(path);
        return path;
    }
    void OpenFile(const std::string& path) {
        fileAnswers.push_back(QString::fromLocal8Bit(path));
        Control<QAction>("openAction")->trigger();
    }
    void SaveAs(const std::string& path) {
        fileAnswers.push_back(QString::fromLocal8Bit(path));
        Control<QAction>("saveAsAction")->trigger();
    }

    // The error boxes shown so far.
    std::vector<QString> Errors() const {
        std::vector<QString> texts;
        for (const AskedBox& box : asked)
            if (box.icon == vellicor::MsgIcon::Error) texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<MainWindow> form;
    std::deque<QString> fileAnswers;  // one per dialog; a null text (or none left) cancels it
    std::vector<vellicor::FileDialogKind> fileAsked;
    bool printAnswer = true;
    int printAsked = 0;
    int setupAsked = 0;

private:
    ui_test::PrivateSettings settings_;  // before the form, which reads the recent files
    QTemporaryDir dir_;
};

} // namespace main_test
