#pragma once
// Work the window must not wait for (a scan of a big file, Samba's testparm, pkexec) run in a thread
// of its own, one run at a time, its answer handed back on the owner's thread. Only the answer of the
// newest start counts: a start while a run is out asks that run to stop and runs when it has ended;
// the older answer is dropped. What the work throws comes back as the answer's error, never ends the
// program. The stop token the work gets ends the programs it runs through RunProgramUnlessStopped,
// with their process groups, at once.
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace vellicor {

// What a run handed back: what the work returned, or what it threw.
template <class T>
struct JobAnswer {
    std::optional<T> Value;
    std::exception_ptr Error;  // set when the work threw

    // The message of what the work threw ("an unknown error" for what is no std::exception); empty when it
    // returned.
    std::string ErrorText() const;
    // The value; throws again what the work threw.
    T Take();
};

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJob(QObject* parent = nullptr);
    ~BackgroundJob() override;  // stops the run that is out and waits for it: no thread outlives its owner

    // Runs Work off this thread; Answer gets what it returned or threw, on this object's thread, unless
    // Start or Cancel is called again before it comes.
    template <class T>
    void Start(std::function<T(std::stop_token)> Work, std::function<void(JobAnswer<T>)> Answer) {
        auto answer = std::make_shared<JobAnswer<T>>();
        StartRun(
            [work = std::move(Work), answer](std::stop_token stop) {
                try {
                    answer->Value.emplace(work(stop));
                } catch (...) {
                    answer->Error = std::current_exception();
                }
            },
            [deliver = std::move(Answer), answer] { deliver(std::move(*answer)); });
    }

    // Drops the answer of the run that is out and asks it to stop; returns at once.
    void Cancel();
    // Whether a run is out (the one whose answer counts, or one asked to stop, still ending).
    bool Busy() const { return thread_.joinable(); }

signals:
    // A run went out while none was (true), or the last one ended (false): for a busy indicator.
    void BusyChanged(bool busy);

private:
    struct Run {
        std::function<void(std::stop_token)> work;
        std::function<void()> deliver;
        unsigned generation = 0;
    };
    void StartRun(std::function<void(std::stop_token)> work, std::function<void()> deliver);
    void Launch(Run run);
    void Ended();

    unsigned generation_ = 0;    // counts starts and cancels: only the run of the latest start is answered
    Run running_;                // the run that is out, while thread_ runs it
    std::optional<Run> waiting_; // the newest start, while an older run ends
    std::jthread thread_;
};

template <class T>
std::string JobAnswer<T>::ErrorText() const {
    if (!Error) return {};
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& error) {
        const std::string text = error.what();
        return text.empty() ? std::string("an unknown error") : text;
    } catch (...) {
        return "an unknown error";
    }
}

template <class T>
T JobAnswer<T>::Take() {
    if (Error) std::rethrow_exception(Error);
    return std::move(*Value);
}

} // namespace vellicor
