#pragma once

#include "media/AudioFormat.h"
#include "platform/Timer.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace media {

class Voice;

// Where voices are heard: mixes every attached voice into interleaved float
// frames. mix() is what the real-time side runs; attach() and detach() are
// for the game's thread.
class AudioOutput
{
public:
    // Stops the idle timer, which would otherwise call a gone output; an
    // output with a thread of its own stops it earlier, in its destructor.
    virtual ~AudioOutput();

    const AudioFormat &format() const { return m_format; }
    const OutputDescription &description() const { return m_description; }
    // False for the silent fallback used when no sound device opens.
    virtual bool isSoundDevice() const { return false; }

    // How many voices the output mixes at once; attach() refuses more.
    static constexpr std::size_t kVoices = 16;
    bool attach(Voice *voice);
    // Once detach() returns, the output no longer touches the voice.
    void detach(Voice *voice);

    // Game thread. A movie holds the output from its opening, two seconds
    // before it is heard, until it stops: the output runs while anything
    // holds it and stops running once nothing has held it for kIdleSeconds
    // (on the platform clock), so that at rest neither the game nor the
    // sound server spends anything. hold() starts it again at once.
    void hold();
    void release();
    // Whether the output is running now (a device open and mixing).
    bool isRunning() const { return !m_suspended; }
    // Longer than the pause between two questions, so that a quiz keeps
    // its device.
    static constexpr double kIdleSeconds = 1.5;

    // A device that does not open again when held (unplugged, the sound
    // server gone) leaves the output stopped and silent; every later hold
    // tries again, as does a hold that finds the device gone while open.
    // Why it did not open, in the sound system's words, while that lasts;
    // empty while the output runs or rests.
    const QString &resumeError() const { return m_resumeError; }
    // Called from inside hold() when the device stops opening, with the
    // reason, and with an empty reason once it opens again: once per
    // change, not for every hold that fails.
    using ResumeHandler = std::function<void(const QString &error)>;
    void setResumeHandler(ResumeHandler handler) { m_resumeHandler = std::move(handler); }

protected:
    AudioOutput(const AudioFormat &format, const OutputDescription &description);
    void mix(float *out, int frames);
    // Only before the output runs.
    void setFormat(const AudioFormat &format, const OutputDescription &description);
    // Held around detach() so that it waits for a mix() in progress.
    virtual void lockMixing() {}
    virtual void unlockMixing() {}
    // Stops and restarts the real-time side; an output that cannot stop
    // leaves both empty. suspend() returns once mix() no longer runs;
    // resume() answers why it could not start again, empty when it did.
    virtual void suspend() {}
    virtual QString resume() { return {}; }
    // Whether the running device went away (the real-time side then mixes
    // on unheard), so that the next hold opens it again.
    virtual bool deviceLost() const { return false; }
    // For an output that starts out stopped.
    void markSuspended() { m_suspended = true; }
    // Outputs call this from their destructor: the idle timer calls them.
    void stopIdleTimer();

private:
    void becameIdle();

    AudioFormat m_format;
    OutputDescription m_description;
    std::array<std::atomic<Voice *>, kVoices> m_voices{};
    int m_holds = 0;
    bool m_suspended = false;
    platform::TimerRef m_idleTimer;
    QString m_resumeError;
    ResumeHandler m_resumeHandler;
};

// Renders only when asked: exactly what the device callback would produce,
// for tests and tools that need every sample.
class OfflineOutput final : public AudioOutput
{
public:
    explicit OfflineOutput(const AudioFormat &format);
    void render(float *out, int frames) { mix(out, frames); }
    std::vector<float> render(int frames);
};

// No sound device: consumes the voices at real pace on a thread of its own,
// so time, positions and the end of a track go on as if heard.
class SilentOutput final : public AudioOutput
{
public:
    explicit SilentOutput(const AudioFormat &format = {});
    ~SilentOutput() override;

protected:
    void lockMixing() override { m_mixing.lock(); }
    void unlockMixing() override { m_mixing.unlock(); }
    void suspend() override;
    QString resume() override;

private:
    void run();
    std::mutex m_mixing;
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread;
};

// The sound card through SDL 2.
class SdlOutput final : public AudioOutput
{
public:
    // Null, with the reason in `error`, when SDL opens no device. The
    // device is closed again until something holds the output.
    static std::unique_ptr<SdlOutput> open(QString *error);
    ~SdlOutput() override;
    bool isSoundDevice() const override { return true; }

protected:
    void lockMixing() override;
    void unlockMixing() override;
    // A paused SDL device still streams silence to the sound server, so an
    // idle output closes its device.
    void suspend() override;
    QString resume() override;
    bool deviceLost() const override;

private:
    SdlOutput();
    static void callback(void *self, unsigned char *stream, int length);
    unsigned openDevice(int changes, std::uint16_t *obtainedFormat);
    unsigned m_device = 0;
};

// While set, `fault` stands for SDL's word on whether the device is there,
// for SdlOutputs: a reason it answers (not empty) makes a running device
// count as gone at the next hold and every reopen fail with that reason,
// as with an unplugged device; an empty answer leaves it to SDL. Pass
// nothing to remove it.
void setDeviceFaultForTesting(std::function<QString()> fault);

// The output the game plays through: the sound card, else the silent one,
// with SDL's reason in `error`.
std::shared_ptr<AudioOutput> openDefaultOutput(QString *error = nullptr);

} // namespace media
