#include "media/AudioOutput.h"

#include "media/Voice.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

namespace media {

AudioOutput::AudioOutput(const AudioFormat &format, const OutputDescription &description)
    : m_format(format), m_description(description)
{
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
}

SilentOutput::~SilentOutput()
{
    m_quit = true;
    m_thread.join();
}

void SilentOutput::run()
{
    using Clock = std::chrono::steady_clock;
    constexpr int kPeriodFrames = 480;
    std::vector<float> scratch(std::size_t(kPeriodFrames) * std::size_t(format().channels));
    const auto period = std::chrono::nanoseconds(std::int64_t(1e9 * kPeriodFrames / format().rate));
    auto next = Clock::now();
    while (!m_quit) {
        next += period;
        std::this_thread::sleep_until(next);
        std::lock_guard lock(m_mixing);
        mix(scratch.data(), kPeriodFrames);
    }
}

namespace {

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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlOutput> output(new SdlOutput);
    SDL_AudioSpec wanted{};
    wanted.freq = 48000;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &SdlOutput::callback;
    wanted.userdata = output.get();
    SDL_AudioSpec obtained{};
    // Devices open paused, so the callback waits until the format is set.
    // The first open lets SDL pick the device's own sample format, which is
    // what the output reports. The mixer renders float, so a device that
    // wants another format is opened again with float fixed: SDL converts.
    const int changes = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                           changes | SDL_AUDIO_ALLOW_FORMAT_CHANGE);
    const SDL_AudioFormat deviceFormat = obtained.format;
    if (output->m_device != 0 && deviceFormat != AUDIO_F32SYS) {
        SDL_CloseAudioDevice(output->m_device);
        wanted.freq = obtained.freq;
        wanted.channels = obtained.channels;
        output->m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, changes);
    }
    if (output->m_device == 0) {
        if (error)
            *error = QString::fromUtf8(SDL_GetError());
        return nullptr;
    }
    output->setFormat({obtained.freq, obtained.channels},
                      {QString::fromUtf8(SDL_GetCurrentAudioDriver()), obtained.freq,
                       obtained.channels, sdlFormatName(deviceFormat), int(obtained.samples)});
    SDL_PauseAudioDevice(output->m_device, 0);
    return output;
}

SdlOutput::SdlOutput() : AudioOutput({}, {}) {}

SdlOutput::~SdlOutput()
{
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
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

std::shared_ptr<AudioOutput> openDefaultOutput()
{
    if (auto output = SdlOutput::open(nullptr))
        return output;
    return std::make_shared<SilentOutput>();
}

} // namespace media
