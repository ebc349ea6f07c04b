#include "WaitWhileBusy.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <limits>

namespace vellicor {

void WaitWithBusyNote(QWidget* Parent, const QString& Text, BackgroundJob& Job) {
    if (!Job.Busy()) return;
    QEventLoop loop;
    // The answer is handed over right after the job says it is no longer busy, before the loop ends.
    QObject::connect(&Job, &BackgroundJob::BusyChanged, &loop, [&loop](bool busy) {
        if (!busy) loop.quit();
    });
    // A quick job shows nothing; no Cancel: what waits here must not be stopped half-way.
    QProgressDialog note(Text, QString(), 0, 0, Parent);
    note.setObjectName(QStringLiteral("busyNote"));
    note.setWindowModality(Qt::ApplicationModal);
    note.setAutoReset(false);
    note.setAutoClose(false);
    note.setMinimumDuration(std::numeric_limits<int>::max());  // shown by the timer below, not by itself
    note.reset();
    QTimer::singleShot(400, &note, [&note] { note.show(); });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace vellicor
