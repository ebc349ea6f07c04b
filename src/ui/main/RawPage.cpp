/*
 * Builds a tab for the editable working copy and two tabs for read-only server files, then fills
 * them on request. The tabs are added in the order that the ServerFile values rely on as indexes,
 * so the order must not change. Captions stay empty until ShowWorkingCopy or ShowServerFile sets
 * them. Every change of tab passes through one handler, which remembers the page last shown and
 * signals when the working copy is left.
 */
#include "RawPage.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <utility>

#include "RawEditor.h"
#include "TextFileView.h"

namespace {

// A server file the program shows and never writes, with a line saying so above it.
QPlainTextEdit* ReadOnlyTextPage(QWidget* page, const char* memoName, const char* noteName) {
    auto* note = new QLabel(QStringLiteral("Read-only: shown as the server has it. Edit it on the server."), page);
    note->setObjectName(QString::fromLatin1(noteName));
    note->setContentsMargins(6, 3, 6, 3);
    note->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #4a3b00; }"));
    auto* memo = new QPlainTextEdit(page);
    memo->setObjectName(QString::fromLatin1(memoName));
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // columns of a file line up
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setReadOnly(true);
    // setReadOnly chooses interaction flags of its own, so this wider set, with selection by
    // keyboard, has to come after it.
    memo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(note);
    layout->addWidget(memo, 1);
    return memo;
}

} // namespace

RawPage::RawPage(QWidget* parent) : QTabWidget(parent) {
    setObjectName("rawPages");
    workingCopyTab = new QWidget;
    workingCopyTab->setObjectName("workingCopyTab");
    rawEditor = new RawEditor(workingCopyTab);
    rawEditor->setObjectName("rawEditor");
    rawEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* rawLayout = new QVBoxLayout(workingCopyTab);
    rawLayout->setContentsMargins(0, 0, 0, 0);
    rawLayout->addWidget(rawEditor);
    addTab(workingCopyTab, QString());
    usernameMapTab = new QWidget;
    usernameMapTab->setObjectName("usernameMapTab");
    usernameMapView = ReadOnlyTextPage(usernameMapTab, "usernameMapView", "usernameMapNote");
    addTab(usernameMapTab, QString());
    printcapFileTab = new QWidget;
    printcapFileTab->setObjectName("printcapFileTab");
    printcapFileView = ReadOnlyTextPage(printcapFileTab, "printcapFileView", "printcapFileNote");
    addTab(printcapFileTab, QString());
    setCurrentIndex(0);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // currentChanged reports just the new index, so the old one is kept in shown_. Going from
        // 0 to 2 emits the signal; going from 2 to 1 does not.
        const int left = std::exchange(shown_, index);
        if (left == 0 && index != 0) emit workingCopyLeft();
    });
}

void RawPage::ShowWorkingCopy(const std::string& bytes, const QString& caption) {
    rawEditor->ShowBytes(bytes);
    // Brings the remembered page in line with the visible one, so the next change is judged from
    // there.
    shown_ = currentIndex();
    setTabText(0, caption);
}

void RawPage::ShowServerFile(ServerFile page, const std::string& file, const QString& caption) {
    if (!TextFileExists(file)) {
        setTabVisible(page, false);
        return;
    }
    setTabVisible(page, true);
    // The enum value serves both as tab index and as the choice of view.
    LoadTextFile(page == UsernameMap ? usernameMapView : printcapFileView, file);
    setTabText(page, caption);
}
