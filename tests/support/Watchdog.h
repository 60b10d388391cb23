#pragma once
// Aborts the process with a line on stderr when no beat has come for a long time: a run
// stuck in some event loop would otherwise show only as ctest's timeout, with nothing
// to say where it stopped. The line names the run and the position of the last beat.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class TWatchdog {
public:
    // `run` names the run in the line, with whatever replays it ("soak (SOAK_SEED=7)");
    // `unit` is what a beat's position counts ("action").
    TWatchdog(std::string run, std::string unit, std::chrono::seconds limit)
        : FRun(std::move(run)), FUnit(std::move(unit)), FLimit(limit)
    {
        FThread = std::thread([this] { Watch(); });
    }
    ~TWatchdog()
    {
        {
            const std::lock_guard lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    // A step finished; `position` is where the run is (an action's number, say).
    void Beat(uint64_t position)
    {
        FPosition.store(position);
        FBeats.fetch_add(1);
    }

private:
    void Watch()
    {
        std::unique_lock lock(FMutex);
        uint64_t lastBeats = FBeats.load();
        auto lastChange = std::chrono::steady_clock::now();
        while (!FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStop; })) {
            const auto now = std::chrono::steady_clock::now();
            if (const uint64_t beats = FBeats.load(); beats != lastBeats) {
                lastBeats = beats;
                lastChange = now;
            } else if (now - lastChange > FLimit) {
                std::fprintf(stderr, "%s: no step has finished for %lld s during %s %llu: the run hangs\n",
                             FRun.c_str(), static_cast<long long>(FLimit.count()), FUnit.c_str(),
                             static_cast<unsigned long long>(FPosition.load()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::string FRun;
    const std::string FUnit;
    const std::chrono::seconds FLimit;
    std::atomic<uint64_t> FPosition{0};
    std::atomic<uint64_t> FBeats{0};
    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};
