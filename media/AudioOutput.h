#pragma once

#include "media/AudioFormat.h"

#include <QString>

#include <array>
#include <atomic>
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
    virtual ~AudioOutput() = default;

    const AudioFormat &format() const { return m_format; }
    const OutputDescription &description() const { return m_description; }
    // False for the silent fallback used when no sound device opens.
    virtual bool isSoundDevice() const { return false; }

    bool attach(Voice *voice);
    // Once detach() returns, the output no longer touches the voice.
    void detach(Voice *voice);

protected:
    AudioOutput(const AudioFormat &format, const OutputDescription &description);
    void mix(float *out, int frames);
    // Only before the output runs.
    void setFormat(const AudioFormat &format, const OutputDescription &description);
    // Held around detach() so that it waits for a mix() in progress.
    virtual void lockMixing() {}
    virtual void unlockMixing() {}

private:
    static constexpr std::size_t kVoices = 16;
    AudioFormat m_format;
    OutputDescription m_description;
    std::array<std::atomic<Voice *>, kVoices> m_voices{};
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

private:
    void run();
    std::mutex m_mixing;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// The sound card through SDL 2.
class SdlOutput final : public AudioOutput
{
public:
    // Null, with the reason in `error`, when SDL opens no device.
    static std::unique_ptr<SdlOutput> open(QString *error);
    ~SdlOutput() override;
    bool isSoundDevice() const override { return true; }

protected:
    void lockMixing() override;
    void unlockMixing() override;

private:
    SdlOutput();
    static void callback(void *self, unsigned char *stream, int length);
    unsigned m_device = 0;
};

// The output the game plays through: the sound card, else the silent one.
std::shared_ptr<AudioOutput> openDefaultOutput();

} // namespace media
