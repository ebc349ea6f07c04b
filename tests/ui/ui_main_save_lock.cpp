// The window's wait for another program's save lock: the wait runs while the window does (a timer keeps
// firing), under a dialog that names the holder, whose Cancel leaves the file as it was and the document
// modified; when the other save ends, the save goes on by itself.
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "LockHolderChild.h"
#include "ui_main_fixture.h"

using namespace main_test;

namespace {

const std::string kConf = "[global]\n   workgroup = W\n[data]\n   path = /srv\n";

} // namespace

class MainSaveLockTest : public QObject {
    Q_OBJECT
private slots:
    void theWaitRunsWithTheWindowAndCancelLeavesTheFileAsItWas() {
        Fixture f;
        const std::string source = f.Path("smb.conf");
        WriteBytes(source, kConf);
        f.OpenFile(source);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        vellicor::test::LockHolderChild holder(source);
        QVERIFY2(holder.Held(), holder.Said().c_str());

        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        // After 300 ms of waiting, once the dialog names the holder (or after five seconds), Cancel.
        QString shown;
        bool cancelled = false;
        QElapsedTimer sinceSave;
        QTimer user;
        connect(&user, &QTimer::timeout, [&] {
            auto* dialog = f.form->findChild<QProgressDialog*>(QStringLiteral("saveLockWait"));
            if (cancelled || !dialog || !dialog->isVisible() || sinceSave.elapsed() < 300) return;
            shown = dialog->labelText();
            if (!shown.contains(QStringLiteral("(pid ")) && sinceSave.elapsed() < 5000) return;
            auto* cancel = dialog->findChild<QPushButton*>();
            if (!cancel || cancel->text() != QStringLiteral("Cancel")) return;
            cancel->click();
            cancelled = true;
        });
        user.start(20);
        sinceSave.start();
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(cancelled);
        QVERIFY2(sinceSave.elapsed() < 6000, "the cancel ended the wait");
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));  // about 30 at 10 ms while it waited
        QVERIFY2(shown.contains(QStringLiteral("Waiting for another save of %1 (pid %2, ")
                                    .arg(QString::fromStdString(source))
                                    .arg(holder.Pid())),
                 qPrintable(shown));
        QCOMPARE(ReadBytes(source), kConf);
        QVERIFY(f.form->CurrentDocument().Modified());
        QVERIFY(f.Errors().empty());
    }

    void theSaveGoesOnWhenTheOtherSaveEnds() {
        Fixture f;
        const std::string source = f.Path("smb.conf");
        WriteBytes(source, kConf);
        f.OpenFile(source);
        f.Control<QLineEdit>("workgroup")->setText("CHANGED");
        vellicor::test::LockHolderChild holder(source);
        QVERIFY2(holder.Held(), holder.Said().c_str());
        bool waited = false;
        QTimer::singleShot(200, f.form.get(), [&] {
            auto* dialog = f.form->findChild<QProgressDialog*>(QStringLiteral("saveLockWait"));
            waited = dialog && dialog->isVisible();
            holder.Release();
        });
        f.Control<QAction>("saveAction")->trigger();
        QVERIFY(waited);
        QVERIFY(ReadBytes(source).find("workgroup = CHANGED") != std::string::npos);
        QVERIFY(!f.form->CurrentDocument().Modified());
        QVERIFY(f.Errors().empty());
        QVERIFY(!f.form->findChild<QProgressDialog*>(QStringLiteral("saveLockWait")));
    }
};

VELLICOR_UI_TEST(MainSaveLockTest)
#include "ui_main_save_lock.moc"
