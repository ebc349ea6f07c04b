// What Open costs in the window: the document's open and the services list filled, on the benchmarks'
// sample configuration (SampleConfiguration.h: lines of about 100 bytes, 80 MB at 100,000 sections) of
// 10,000 and 100,000 sections, offscreen. The time per section should stay flat as the file grows.
//
//   bench_ui_open                 run the benchmark (VELLICOR_ICON_FOLDER: where the icon library is,
//                                 so the list's pictures are part of the cost)
//
// OpenToShownList does the same with the window shown on the services page in each view style, so
// the views' layout of every row is part of the cost too. OpenToProblemsListed goes on until the
// problems panel lists our own findings (testparm's check left out), which its scan brings in a
// thread of its own once the list is filled. Both report their peak memory (peak_MiB, and peak/file
// against the file's size).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "IconLibrary.h"
#include "PeakMemory.h"
#include "SampleConfiguration.h"
#include "ProblemsPanel.h"
#include "MainWindow.h"
#include "ServicesPage.h"
#include "WorkingCopy.h"

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

void OpenToFilledList(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string file = bench::SampleFile(sections);
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<MainWindow>();
        state.ResumeTiming();
        form->CurrentDocument().Open(file);
        form->DocumentPresent = true;
        form->Services()->FillServiceList();
        QApplication::processEvents(); // the views lay the rows out
        state.PauseTiming();
        const auto* items = form->findChild<QAbstractItemModel*>("serviceRows");
        if (!items || items->rowCount() != sections) state.SkipWithError("the list does not show every section");
        form.reset();
        state.ResumeTiming();
    }
    state.counters["sections"] = sections;
}

void OpenToShownList(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const char* const styles[] = {"bigIconsButton", "smallIconsButton", "listButton", "detailsButton"};
    const char* style = styles[state.range(1)];
    const std::string file = bench::SampleFile(sections);
    const bench::PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<MainWindow>();
        form->show();
        form->findChild<QTabWidget*>("visualPages")->setCurrentWidget(form->findChild<QWidget*>("servicesTab"));
        form->findChild<QToolButton*>(style)->click();
        QApplication::processEvents();
        state.ResumeTiming();
        form->CurrentDocument().Open(file);
        form->DocumentPresent = true;
        form->Services()->FillServiceList();
        QApplication::processEvents();
        state.PauseTiming();
        const auto* items = form->findChild<QAbstractItemModel*>("serviceRows");
        if (!items || items->rowCount() != sections) state.SkipWithError("the list does not show every section");
        form.reset();
        state.ResumeTiming();
    }
    state.SetLabel(style);
    peak.Report(state, static_cast<double>(std::filesystem::file_size(file)));
}

void OpenToProblemsListed(benchmark::State& state) {
    const int sections = static_cast<int>(state.range(0));
    const std::string file = bench::SampleFile(sections);
    const bench::PeakMemory peak;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<MainWindow>();
        auto* panel = form->findChild<ProblemsPanel*>("ProblemsPanel");
        panel->SetChecker({});
        bool listed = false;
        QObject::connect(panel, &ProblemsPanel::FindingsListed, panel, [&] { listed = !panel->Scanning(); });
        state.ResumeTiming();
        form->CurrentDocument().Open(file);
        form->DocumentPresent = true;
        form->Services()->FillServiceList();
        while (!listed) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        if (!panel->Findings().empty()) state.SkipWithError("the generated file should have no problems");
        form.reset();
        state.ResumeTiming();
    }
    state.counters["sections"] = sections;
    peak.Report(state, static_cast<double>(std::filesystem::file_size(file)));
}

BENCHMARK(OpenToFilledList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenToShownList)
    ->ArgsProduct({{10000, 100000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(OpenToProblemsListed)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = Folder().path().toStdString() + "/";
    vellicor::SetWorkFolders(folder, folder + "fallback");
    if (const char* icons = std::getenv("VELLICOR_ICON_FOLDER")) vellicor::SetIconLibraryFolder(QString::fromLocal8Bit(icons));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
