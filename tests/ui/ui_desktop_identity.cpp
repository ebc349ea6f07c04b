// How the desktop knows the program: its id and icon on every window, the icon theme's files the
// build draws from the same picture, and where an installed program finds its icon library.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include "AboutDialog.h"
#include "AdvancedGlobalsDialog.h"
#include "ApplicationIcon.h"
#include "ManglingCharDialog.h"
#include "CommandComposerDialog.h"
#include "DesktopIdentity.h"
#include "IconLibrary.h"
#include "ui_main_fixture.h"

namespace {

QImage Plain(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

} // namespace

class DesktopIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void everyWindowShowsTheProgramsIcon() {
        vellicor::IntroduceToDesktop();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(VELLICOR_APP_ID));
        main_test::Fixture f;
        SectionEditorDialog editor(f.form.get());
        AboutDialog about(f.form.get());
        AdvancedGlobalsDialog advanced(f.form.get());
        CommandComposerDialog composer(f.form.get());
        ManglingCharDialog characters(f.form.get());
        const QImage expected = Plain(vellicor::DrawApplicationIcon(32));
        for (QWidget* window : std::initializer_list<QWidget*>{f.form.get(), &editor, &about, &advanced, &composer,
                                                               &characters}) {
            QVERIFY2(!window->windowIcon().isNull(), window->metaObject()->className());
            QCOMPARE(Plain(window->windowIcon().pixmap(32, 32).toImage()), expected);
        }
    }

    // The desktop's name of the program comes from the version block, and each caption is built on it.
    void captionIsTheFileAndTheDisplayName() {
        main_test::Fixture f;
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Vellicor - Beta-Version " VELLICOR_VERSION));
        f.OpenText("office.conf", "[data]\n   path = /srv/data\n");
        QCOMPARE(f.form->windowTitle(), QStringLiteral("office.conf[*] - ") + QGuiApplication::applicationDisplayName());
    }

    // The theme holds each size as the program draws it, and an SVG of the same drawing.
    void themeFilesAreTheDrawing() {
        const QDir theme(QStringLiteral(VELLICOR_ICON_THEME));
        for (const int size : vellicor::kApplicationIconSizes) {
            const QString file = theme.filePath(QStringLiteral("%1x%1/apps/" VELLICOR_APP_ID ".png").arg(size));
            const QImage image(file);
            QVERIFY2(!image.isNull(), qPrintable(file));
            QCOMPARE(image.size(), QSize(size, size));
            QCOMPARE(Plain(image), Plain(vellicor::DrawApplicationIcon(size)));
        }
        QFile svg(theme.filePath(QStringLiteral("scalable/apps/" VELLICOR_APP_ID ".svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&svg);
        int shapes = 0;
        QString viewBox;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement) continue;
            if (reader.name() == QLatin1String("svg")) viewBox = reader.attributes().value("viewBox").toString();
            else ++shapes;
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(viewBox, QStringLiteral("0 0 48 48"));
        QVERIFY(shapes > 0);
        // Nothing in it that a theme's renderer would fetch or run.
        svg.seek(0);
        const QByteArray text = svg.readAll();
        for (const char* outside : {"href", "<script", "<image"}) QVERIFY2(!text.contains(outside), outside);
    }

    void iconLibraryBesideTheProgramElseInItsDataFolder_data() {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("found");  // relative to the prefix
        QTest::newRow("build folder") << true << false << "bin/Icon32.rcc";
        QTest::newRow("installed") << false << true << "share/vellicor/Icon32.rcc";
        QTest::newRow("both: beside wins") << true << true << "bin/Icon32.rcc";
        QTest::newRow("neither: beside, which fails") << false << false << "bin/Icon32.rcc";
    }
    void iconLibraryBesideTheProgramElseInItsDataFolder() {
        QFETCH(bool, beside);
        QFETCH(bool, shared);
        QFETCH(QString, found);
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin") && QDir(prefix.path()).mkpath("share/vellicor"));
        if (beside) ui_test::WriteBytes((prefix.path() + "/bin/Icon32.rcc").toStdString(), "x");
        if (shared) ui_test::WriteBytes((prefix.path() + "/share/vellicor/Icon32.rcc").toStdString(), "x");
        QCOMPARE(vellicor::FindIconLibrary(QStringLiteral("Icon32.rcc"), prefix.path() + "/bin"),
                 prefix.path() + "/" + found);
        // A name with a folder is taken as it is.
        QCOMPARE(vellicor::FindIconLibrary(QStringLiteral("/elsewhere/Icon32.rcc"), prefix.path() + "/bin"),
                 QStringLiteral("/elsewhere/Icon32.rcc"));
    }
};

VELLICOR_UI_TEST(DesktopIdentityTest)
#include "ui_desktop_identity.moc"
