// The capture thread of the audio tap: WASAPI loopback capture of the default
// playback device, cut into chunk events while its run is not stopped. Runs on
// a thread of its own; answers the start request once and sends the chunks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "services/audio_tap/audio_tap_text.h"

namespace zelkor::audio_tap {

// What the reader thread and one capture thread share. The reader only stops
// a run, never waits for it, so a capture stuck in the device or in a write
// cannot hold the wire's other lines.
class CaptureRun {
  public:
    // `previous` is the run this one replaces: its thread lets go of the
    // device before this one opens it.
    explicit CaptureRun(std::shared_ptr<CaptureRun> previous) : previous_(std::move(previous)) {}
    CaptureRun(const CaptureRun&) = delete;
    CaptureRun& operator=(const CaptureRun&) = delete;

    // Any thread; no chunk of this run follows a line sent after it returns.
    void stop() noexcept { running_.store(false); }
    const std::atomic<bool>& running() const noexcept { return running_; }

    // The capture thread's own.
    void wait_for_previous();
    void finish();

  private:
    std::atomic<bool> running_{true};
    std::shared_ptr<CaptureRun> previous_;
    std::mutex lock_;
    std::condition_variable finished_;
    bool done_ = false;
};

// The thread body: catches everything, answers the request once and marks the
// run finished when it has released the device.
void run_capture(AudioTapReq request, std::shared_ptr<CaptureRun> run) noexcept;

} // namespace zelkor::audio_tap
