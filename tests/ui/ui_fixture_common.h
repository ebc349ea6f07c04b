#pragma once
// Pieces the UI tests share: controls found by name, settings set back by a guard, message boxes
// answered from a script, and acting on a modal dialog that a test opens (a dialog's exec() blocks
// the test until something closes it).
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "MessageBox.h"
#include "ParameterCatalogue.h"
#include "TestFiles.h"
#include "TestparmOutput.h"
#include "ui_test_registry.h"

namespace ui_test {

using vellicor::testfiles::Exists;
using vellicor::testfiles::ReadBytes;
using vellicor::testfiles::WriteBytes;

// Thrown after the failure is recorded, so a test stops at a control that is not there instead of
// crashing on it (Qt Test then ends the program as failed).
struct MissingControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The control of form named name, found as the user's eye finds it: among the form's own controls,
// not those of a dialog the form owns. No such control, or two of that name, fails the test.
template <class T>
T* Control(QObject* form, const char* name) {
    T* found = nullptr;
    int count = 0;
    for (T* child : form->findChildren<T*>(QString::fromLatin1(name))) {
        bool inDialog = false;
        for (QObject* up = child->parent(); up && up != form; up = up->parent())
            inDialog = inDialog || qobject_cast<QDialog*>(up) != nullptr;
        if (inDialog) continue;
        found = child;
        ++count;
    }
    if (count != 1) {
        const QByteArray message = QByteArray(count == 0 ? "no control " : "two controls ") + name + " of type " +
                                   T::staticMetaObject.className() + " in " + form->objectName().toLatin1();
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        throw MissingControl(message.toStdString());
    }
    return found;
}

// The program's settings (recent files) go to a folder of the test's own while it lives, never to
// the user's; afterwards to Qt's test location.
class PrivateSettings {
public:
    PrivateSettings() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.path());
    }
    ~PrivateSettings() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

private:
    QTemporaryDir dir_;
};

// Runs undo when the test leaves its scope, however it leaves (a failed check returns early): a
// setting changed by one test never reaches the next.
class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~ScopeGuard() { undo_(); }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    std::function<void()> undo_;
};

// Samba 4.17's catalogue, as its testparm printed it, installed for the scope's life; empty installs
// none (as without Samba).
class StoredCatalogue {
public:
    explicit StoredCatalogue(bool empty = false) {
        if (empty) {
            vellicor::InstallParameters({});
            return;
        }
        const std::string data = std::string(VELLICOR_TEST_DATA) + "/";
        vellicor::InstallParameters(vellicor::MakeCatalogue("4.17", ReadBytes(data + "testparm-4.17-show-all-parameters.txt"),
                                                            ReadBytes(data + "testparm-4.17-defaults.txt")));
    }
    ~StoredCatalogue() { vellicor::InstallParameters({}); }
    StoredCatalogue(const StoredCatalogue&) = delete;
    StoredCatalogue& operator=(const StoredCatalogue&) = delete;
};

// What a monospace font is for: every character as wide as every other (fontconfig's "monospace" need
// not report itself as fixed pitch).
inline bool AllCharactersSameWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('m'));
    for (const QChar c : QStringLiteral("iIlW.0 [=#]|~_"))
        if (!qFuzzyCompare(metrics.horizontalAdvance(c), width)) return false;
    return width > 0;
}

struct AskedBox {
    QString caption, text;
    vellicor::MsgButtons buttons;
    vellicor::MsgIcon icon;
};

// Answers every message box while it lives: a box with only OK gets OK, a question the next of
// answers; a question with no answer left gets No and sets unexpected.
class ScriptedMessageBoxes {
public:
    ScriptedMessageBoxes() {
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
    }
    ~ScriptedMessageBoxes() { vellicor::SetMessageBoxHandler({}); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    std::vector<AskedBox> asked;
    std::deque<vellicor::MsgResult> answers;
    bool unexpected = false;
};

// Runs action on the first modal widget that wanted accepts, as soon as it is shown (the caller then
// opens that dialog).
inline void WhenModalIs(std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> action) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [wanted, action, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && wanted(modal)) {
            action(modal);
            *poll = nullptr;  // break the cycle
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

// Runs action on the next shown modal dialog other than besides and the note the window shows while it
// waits for slow work (a save, a reload), which no test answers.
inline void WhenModal(std::function<void(QWidget*)> action, QWidget* besides = nullptr) {
    WhenModalIs([besides](QWidget* modal) { return modal != besides && modal->isVisible() && modal->objectName() != "busyNote"; },
                std::move(action));
}

} // namespace ui_test
