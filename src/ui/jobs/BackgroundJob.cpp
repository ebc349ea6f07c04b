#include "BackgroundJob.h"

#include <QMetaObject>

namespace vellicor {

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() {
    waiting_.reset();
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    // The answer the run posted goes with this object (QObject removes the events posted to it).
}

void BackgroundJob::StartRun(std::function<void(std::stop_token)> work, std::function<void()> deliver) {
    Run run{std::move(work), std::move(deliver), ++generation_};
    if (thread_.joinable()) {
        thread_.request_stop();
        waiting_ = std::move(run);  // replaces a start that never ran: its answer would not count
        return;
    }
    Launch(std::move(run));
    emit BusyChanged(true);
}

void BackgroundJob::Launch(Run run) {
    running_ = std::move(run);
    thread_ = std::jthread([this, work = running_.work](std::stop_token stop) {
        work(stop);
        // Queued: Ended joins this thread, which has then returned.
        QMetaObject::invokeMethod(this, [this] { Ended(); }, Qt::QueuedConnection);
    });
}

void BackgroundJob::Cancel() {
    ++generation_;
    waiting_.reset();
    if (thread_.joinable()) thread_.request_stop();
}

void BackgroundJob::Ended() {
    thread_.join();
    Run ended = std::move(running_);
    running_ = Run{};
    if (waiting_) {
        Run next = std::move(*waiting_);
        waiting_.reset();
        Launch(std::move(next));
        return;
    }
    emit BusyChanged(false);
    // Last: the answer may start the next run.
    if (ended.generation == generation_) ended.deliver();
}

} // namespace vellicor
