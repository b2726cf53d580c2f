#include "media/AudioOutput.h"

#include "media/PulseOutput.h"
#include "media/Voice.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

namespace media {

AudioOutput::AudioOutput(const AudioFormat &format, const OutputDescription &description)
    : m_format(format), m_description(description)
{
}

AudioOutput::~AudioOutput()
{
    stopIdleTimer();
}

bool AudioOutput::attach(Voice *voice)
{
    for (auto &slot : m_voices) {
        Voice *empty = nullptr;
        if (slot.compare_exchange_strong(empty, voice, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void AudioOutput::detach(Voice *voice)
{
    lockMixing();
    for (auto &slot : m_voices) {
        Voice *expected = voice;
        slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
    unlockMixing();
}

void AudioOutput::hold()
{
    ++m_holds;
    m_idleTimer->invalidate();
    m_idleTimer.reset();
    if (!m_suspended) {
        if (!deviceLost())
            return;
        // Gone while running: closed, and tried again now.
        suspend();
    }
    // A device that does not open stays stopped, so the next hold tries it
    // again: the sound comes back by itself once the device does.
    QString error = resume();
    m_suspended = !error.isEmpty();
    const bool changed = error.isEmpty() != m_resumeError.isEmpty();
    m_resumeError = std::move(error);
    if (changed && m_resumeHandler)
        m_resumeHandler(m_resumeError);
}

void AudioOutput::release()
{
    if (m_holds == 0 || --m_holds > 0 || m_suspended)
        return;
    m_idleTimer->invalidate();
    m_idleTimer =
        platform::Timer::scheduledTimer(kIdleSeconds, [this](platform::Timer *) { becameIdle(); });
}

void AudioOutput::becameIdle()
{
    m_idleTimer.reset();
    if (m_holds > 0 || m_suspended)
        return;
    m_suspended = true;
    suspend();
}

void AudioOutput::stopIdleTimer()
{
    m_idleTimer->invalidate();
    m_idleTimer.reset();
}

void AudioOutput::setFormat(const AudioFormat &format, const OutputDescription &description)
{
    m_format = format;
    m_description = description;
}

void AudioOutput::mix(float *out, int frames)
{
    std::memset(out, 0, sizeof(float) * std::size_t(frames) * std::size_t(m_format.channels));
    for (auto &slot : m_voices) {
        if (Voice *voice = slot.load(std::memory_order_acquire))
            voice->render(out, frames);
    }
}

OfflineOutput::OfflineOutput(const AudioFormat &format)
    : AudioOutput(format,
                  {QStringLiteral("offline"), format.rate, format.channels, QStringLiteral("f32")})
{
}

std::vector<float> OfflineOutput::render(int frames)
{
    std::vector<float> out(std::size_t(frames) * std::size_t(format().channels));
    mix(out.data(), frames);
    return out;
}

SilentOutput::SilentOutput(const AudioFormat &format)
    : AudioOutput(format, {QStringLiteral("none"), format.rate, format.channels,
                           QStringLiteral("f32"), 480}),
      m_thread([this] { run(); })
{
    // Like a device, it runs only while held.
    markSuspended();
}

SilentOutput::~SilentOutput()
{
    stopIdleTimer();
    {
        std::lock_guard lock(m_stateMutex);
        m_quit = true;
    }
    m_stateChanged.notify_one();
    m_thread.join();
}

void SilentOutput::suspend()
{
    std::lock_guard lock(m_stateMutex);
    m_running = false;
}

QString SilentOutput::resume()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_running = true;
    }
    m_stateChanged.notify_one();
    return {};
}

void SilentOutput::run()
{
    using Clock = std::chrono::steady_clock;
    constexpr int kPeriodFrames = 480;
    std::vector<float> scratch(std::size_t(kPeriodFrames) * std::size_t(format().channels));
    const auto period = std::chrono::nanoseconds(std::int64_t(1e9 * kPeriodFrames / format().rate));
    auto next = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_stateMutex);
            if (!m_running && !m_quit) {
                m_stateChanged.wait(lock, [this] { return m_running || m_quit; });
                next = Clock::now();
            }
            if (m_quit)
                return;
        }
        next += period;
        std::this_thread::sleep_until(next);
        std::lock_guard lock(m_mixing);
        mix(scratch.data(), kPeriodFrames);
    }
}

namespace {

std::function<QString()> &deviceFault()
{
    static std::function<QString()> fault;
    return fault;
}

QString injectedDeviceFault()
{
    const auto &fault = deviceFault();
    return fault ? fault() : QString();
}

QString sdlFormatName(SDL_AudioFormat format)
{
    if (SDL_AUDIO_ISFLOAT(format))
        return QStringLiteral("f32");
    switch (SDL_AUDIO_BITSIZE(format)) {
    case 8:
        return QStringLiteral("u8");
    case 16:
        return QStringLiteral("s16");
    default:
        return QStringLiteral("s32");
    }
}

} // namespace

std::unique_ptr<SdlOutput> SdlOutput::open(QString *error)
{
    // SDL would otherwise take SIGINT and SIGTERM for a quit event nobody
    // reads, and the game would no longer end when asked to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlOutput> output(new SdlOutput);
    output->setFormat({48000, 2}, {});
    // The first open lets SDL pick the device's own sample format, which is
    // what the output reports. The mixer renders float, so a device that
    // wants another format is opened again with float fixed: SDL converts.
    const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    SDL_AudioFormat deviceFormat = 0;
    output->m_device = output->openDevice(changes | SDL_AUDIO_ALLOW_FORMAT_CHANGE, &deviceFormat);
    if (output->m_device != 0 && deviceFormat != AUDIO_F32SYS) {
        SDL_CloseAudioDevice(output->m_device);
        SDL_AudioFormat floatFormat = 0;
        output->m_device = output->openDevice(changes, &floatFormat);
    }
    if (output->m_device == 0) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    OutputDescription description = output->description();
    description.driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
    description.format = sdlFormatName(deviceFormat);
    output->setFormat(output->format(), description);
    // Nothing is heard yet: the device opens again when a movie holds the
    // output, with the format found here.
    SDL_CloseAudioDevice(output->m_device);
    output->m_device = 0;
    output->markSuspended();
    return output;
}

// Opens the device paused, so that the callback waits until the format is
// set, at the output's rate and channels (or what the device takes, as far
// as `changes` allows; the output's format follows).
unsigned SdlOutput::openDevice(int changes, std::uint16_t *obtainedFormat)
{
    SDL_AudioSpec wanted{};
    wanted.freq = format().rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = std::uint8_t(format().channels);
    wanted.samples = 512;
    wanted.callback = &SdlOutput::callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, changes);
    if (device == 0)
        return 0;
    *obtainedFormat = obtained.format;
    OutputDescription description = this->description();
    description.rate = obtained.freq;
    description.channels = obtained.channels;
    description.bufferFrames = int(obtained.samples);
    setFormat({obtained.freq, obtained.channels}, description);
    return device;
}

SdlOutput::SdlOutput() : AudioOutput({}, {}) {}

SdlOutput::~SdlOutput()
{
    stopIdleTimer();
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::suspend()
{
    // Returns once the callback has run for the last time.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

QString SdlOutput::resume()
{
    if (QString error = injectedDeviceFault(); !error.isEmpty())
        return error;
    // The format is fixed now: voices decode to it, SDL converts.
    SDL_AudioFormat obtained = 0;
    m_device = openDevice(0, &obtained);
    if (m_device == 0) {
        const QString error = QString::fromUtf8(SDL_GetError());
        return error.isEmpty() ? QStringLiteral("no reason given") : error;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return {};
}

bool SdlOutput::deviceLost() const
{
    // SDL keeps calling a lost device's callback at its pace, unheard, and
    // tells of the loss only through the device's status.
    return !injectedDeviceFault().isEmpty() ||
           (m_device != 0 && SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED);
}

void setDeviceFaultForTesting(std::function<QString()> fault)
{
    deviceFault() = std::move(fault);
}

void SdlOutput::lockMixing()
{
    SDL_LockAudioDevice(m_device);
}

void SdlOutput::unlockMixing()
{
    SDL_UnlockAudioDevice(m_device);
}

void SdlOutput::callback(void *self, unsigned char *stream, int length)
{
    auto *output = static_cast<SdlOutput *>(self);
    const int frames = length / int(sizeof(float)) / output->format().channels;
    output->mix(reinterpret_cast<float *>(stream), frames);
}

namespace {

// Unless SDL is asked for a driver of its own ("pulseaudio" is SDL's),
// a PulseAudio server is played to directly.
bool pulseAudioWanted()
{
    const QByteArray driver = qgetenv("SDL_AUDIODRIVER").toLower();
    return driver.isEmpty() || driver == "pulse";
}

} // namespace

std::shared_ptr<AudioOutput> openDefaultOutput(QString *error)
{
    QString reason;
    // No PulseAudio server: SDL tries its other drivers.
    if (pulseAudioWanted()) {
        if (auto output = PulseOutput::open(&reason))
            return output;
    }
    if (auto output = SdlOutput::open(&reason))
        return output;
    if (error)
        *error = reason.isEmpty() ? QStringLiteral("no reason given") : reason;
    return std::make_shared<SilentOutput>();
}

} // namespace media
