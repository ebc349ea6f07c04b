// The bar above the services list: its text for a file that reads Samba's registry in, or is read from
// it, hidden otherwise; its button lists the registry of the window's file.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

#include "NetConf.h"
#include "PrivateRegistry.h"
#include "RegistryBar.h"
#include "RegistryNotice.h"
#include "RegistryRights.h"
#include "ui_test_registry.h"

// Drives a RegistryBar on its own, without the window around it, by handing ShowFor a
// configuration's text and path. A table of texts checks the notice, and a private registry
// holding one share checks that the listing belongs to the path given. ShowFor has to come before
// the click, and the listing arrives later through the RegistryListed signal.
class RegistryBarTest : public QObject {
    Q_OBJECT
private slots:
    void TextFollowsWhereTheConfigurationLives_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("says");
        QTest::newRow("a file alone") << "[global]\n   workgroup = W\n[s]\n   path = /tmp\n" << "";
        // The capital R makes this row fail if the value is compared with regard to case.
        QTest::newRow("include = registry") << "[global]\n   include = Registry\n" << "also keeps shares in Samba's registry";
        QTest::newRow("a share's include") << "[s]\n   include = registry\n" << "";
        QTest::newRow("config backend = registry")
            << "[global]\n   workgroup = W\n\n   config backend = registry\n[s]\n   path = /tmp\n"
            << "the file's lines after line 4 are not used";
    }
    void TextFollowsWhereTheConfigurationLives() {
        QFETCH(QString, text);
        QFETCH(QString, says);
        RegistryRights rights;
        RegistryBar bar(rights);
        bar.ShowFor(text.toStdString(), "/etc/samba/smb.conf");
        auto* label = bar.findChild<QLabel*>(QStringLiteral("registryBarText"));
        QVERIFY(label);
        // A widget without a parent starts hidden, so a row with a notice passes only if ShowFor
        // itself shows the bar.
        QCOMPARE(!bar.isHidden(), !says.isEmpty());
        // Every text contains the empty string, so for a row with empty says only the checks
        // around this one can fail.
        QVERIFY2(label->text().contains(says), qPrintable(label->text()));
        QCOMPARE(QString::fromStdString(vellicor::RegistryNoticeText(text.toStdString())), label->text());
    }

    void TheButtonListsTheRegistryOfTheFile() {
        if (vellicor::LocateNet().empty()) QSKIP("net is not installed (Debian package samba-common-bin)");
        vellicor::testfiles::PrivateRegistry registry;
        vellicor::NetConf(registry.Configuration()).AddShare("regshare", "/srv/regshare");
        RegistryRights rights;
        RegistryBar bar(rights);
        bar.ShowFor("[global]\n   include = registry\n", registry.Configuration());
        QSignalSpy listed(&bar, &RegistryBar::RegistryListed);
        auto* button = bar.findChild<QPushButton*>(QStringLiteral("openRegistryButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // wait counts only signals that come after it starts, so a listing emitted within the
        // click itself would time out here.
        QVERIFY(listed.wait(10000));
        QVERIFY2(listed.at(0).at(0).toString().contains(QStringLiteral("[regshare]")),
                 qPrintable(listed.at(0).at(0).toString()));
        auto* view = bar.findChild<QPlainTextEdit*>(QStringLiteral("registryListing"));
        QVERIFY(view);
        QVERIFY(view->toPlainText().contains(QStringLiteral("path = /srv/regshare")));
    }
};

VELLICOR_UI_TEST(RegistryBarTest)
#include "ui_registry_bar.moc"
