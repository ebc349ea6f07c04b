#pragma once
// Work a command must have done before it goes on (a save, a reload of Samba), run as a background job
// while the window waits for it without blocking: timers fire and the window paints, but a click or a
// key waits until the work is done, and after a moment a note says what the window waits for.
#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

#include "BackgroundJob.h"
#include "Error.h"

class QWidget;

namespace vellicor {

// Runs the event loop, without user input, until Job is no longer busy; a modal note with Text (object
// name "busyNote", no Cancel) shows once the wait has lasted a moment.
void WaitWithBusyNote(QWidget* Parent, const QString& Text, BackgroundJob& Job);

// Runs Work as a background job and waits for it so; returns what it returned, or throws again what
// it threw.
template <class T>
T WaitWhileBusy(QWidget* Parent, const QString& Text, std::function<T()> Work) {
    BackgroundJob job;
    std::optional<JobAnswer<T>> answer;
    job.Start<T>([work = std::move(Work)](std::stop_token) { return work(); },
                 [&answer](JobAnswer<T> done) { answer = std::move(done); });
    WaitWithBusyNote(Parent, Text, job);
    if (!answer) throw Error("the work was stopped before it answered");
    return answer->Take();
}

} // namespace vellicor
