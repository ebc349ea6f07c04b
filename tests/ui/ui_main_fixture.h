#pragma once
// Shared set-up of the main window's tests: a temporary work folder, message boxes and the common
// dialogs answered from a script, and a main window with the composer.
#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Command.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "Model.h"
#include "ProfileFile.h"
#include "Sdimain.h"
#include "Section.h"
#include "WorkingCopy.h"

namespace main_test {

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

inline bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Runs act on the next modal dialog as soon as it is shown (a dialog's exec() blocks the test).
inline void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

class Fixture {
public:
    explicit Fixture(bool makeForm = true) {
        QVERIFY(dir_.isValid());
        const std::string folder = Folder();
        vellicor::SetWorkFolders(folder, folder + "fallback");
        vellicor::SetMessageBoxHandler([this](const QString& caption, const QString& text,
                                              vellicor::MsgButtons buttons, vellicor::MsgIcon icon) {
            asked.push_back({caption, text, buttons, icon});
            return buttons == vellicor::MsgButtons::Ok ? vellicor::MsgResult::Ok : vellicor::MsgResult::No;
        });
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
        if (!CommandForm) CommandForm = new TCommandForm;
        if (!SectionForm) SectionForm = new TSectionForm;
        if (makeForm) {
            form = std::make_unique<TSDIAppForm>();
            SDIAppForm = form.get();
        }
    }
    ~Fixture() {
        form.reset();
        vellicor::SetMessageBoxHandler({});
        vellicor::SetDialogHandlers({});
    }

    std::string Folder() const { return dir_.path().toStdString() + "/"; }
    std::string Path(const std::string& name) const { return Folder() + name; }

    // Writes a configuration file into the temporary folder and opens it through the Open command.
    std::string OpenText(const std::string& name, const std::string& text) {
        const std::string path = Path(name);
        WriteBytes(path, text);
        OpenFile(path);
        return path;
    }
    void OpenFile(const std::string& path) {
        fileAnswers.push_back(QString::fromLocal8Bit(path));
        form->OpenItem->trigger();
    }
    void SaveAs(const std::string& path) {
        fileAnswers.push_back(QString::fromLocal8Bit(path));
        form->Saveas->trigger();
    }

    // The error boxes shown so far.
    std::vector<QString> Errors() const {
        std::vector<QString> texts;
        for (const AskedBox& box : asked)
            if (box.icon == vellicor::MsgIcon::Error) texts.push_back(box.text);
        return texts;
    }

    std::unique_ptr<TSDIAppForm> form;
    std::vector<AskedBox> asked;
    std::deque<QString> fileAnswers;  // one per dialog; a null text (or none left) cancels it
    std::vector<vellicor::FileDialogKind> fileAsked;
    bool printAnswer = true;
    int printAsked = 0;
    int setupAsked = 0;

private:
    QTemporaryDir dir_;
};

} // namespace main_test
