// The services list of a file that includes Samba's registry: the registry's shares stand beside the
// file's, greyed and named as the registry's, and the bar above the list says where they come from
// (editing them: ui_registry_edit).
#include <QLabel>
#include <QTest>

#include "NetConf.h"
#include "PrivateRegistry.h"
#include "RegistryBar.h"
#include "ui_services_fixture.h"

using namespace services_test;

namespace {

// The row whose caption is Caption; -1 when the list has none.
int RowOf(const ServiceListModel* rows, const QString& caption) {
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, ServiceListModel::NameColumn).data().toString() == caption) return row;
    return -1;
}

} // namespace

class RegistryServicesTest : public QObject {
    Q_OBJECT
private slots:
    void TheRegistrysSharesStandBesideTheFiles() {
        if (vellicor::LocateNet().empty()) QSKIP("net is not installed (Debian package samba-common-bin)");
        vellicor::testfiles::PrivateRegistry registry;
        const vellicor::NetConf net(registry.Configuration());
        net.AddShare("regshare", "/srv/regshare");
        net.SetParm("regshare", "comment", "In the registry");
        Fixture f;
        f.Open(registry.FolderLines() + "   include = registry\n[filed]\n   path = /srv/filed\n");
        auto* rows = f.form->findChild<ServiceListModel*>(QStringLiteral("serviceRows"));
        QVERIFY(rows);
        QTRY_VERIFY_WITH_TIMEOUT(RowOf(rows, QStringLiteral("regshare")) >= 0, 10000);
        const int row = RowOf(rows, QStringLiteral("regshare"));
        QCOMPARE(rows->index(row, ServiceListModel::PathColumn).data().toString(), QStringLiteral("/srv/regshare"));
        QCOMPARE(rows->index(row, ServiceListModel::CommentColumn).data().toString(), QStringLiteral("In the registry"));
        QVERIFY(rows->index(row, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("registry")));
        QCOMPARE(rows->At(row).source, ServiceListModel::RegistrySource());
        // The file's own share is the file's.
        const int filed = RowOf(rows, QStringLiteral("filed"));
        QVERIFY(filed >= 0);
        QVERIFY(rows->At(filed).source.isEmpty());
        QCOMPARE(RowOf(rows, QStringLiteral("global")) >= 0, true);
        QCOMPARE(rows->rowCount(), 3);  // global, filed, regshare: the registry's global settings are no row

        auto* bar = f.form->findChild<RegistryBar*>(QStringLiteral("registryBar"));
        QVERIFY(bar);
        QVERIFY(!bar->isHidden());
        QVERIFY(bar->findChild<QLabel*>(QStringLiteral("registryBarText"))->text().contains(QStringLiteral("also keeps shares")));
    }

    void AFileWithoutTheRegistryHasNoBarAndNoRegistryRows() {
        Fixture f;
        f.Open("[global]\n   workgroup = W\n[filed]\n   path = /srv/filed\n");
        auto* bar = f.form->findChild<RegistryBar*>(QStringLiteral("registryBar"));
        QVERIFY(bar);
        QVERIFY(bar->isHidden());
        auto* rows = f.form->findChild<ServiceListModel*>(QStringLiteral("serviceRows"));
        for (int row = 0; row < rows->rowCount(); ++row) QVERIFY(rows->At(row).source.isEmpty());
    }
};

VELLICOR_UI_TEST(RegistryServicesTest)
#include "ui_registry_services.moc"
