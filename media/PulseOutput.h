#pragma once

#include "media/AudioOutput.h"
#include "platform/Timer.h"

#include <QString>

#include <memory>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace media {

// The sound server through libpulse, where SDL would pick PulseAudio too
// (unless SDL_AUDIODRIVER names one of SDL's drivers; "pulse" names this
// one, "pulseaudio" SDL's own).
//
// Its own output, not SDL's, for the way it rests. A stream that connects
// to a sink with no other stream is held up by the server until the sink's
// idle period ends (up to 2 s with a null sink): an output that closed its
// device at rest started its next sample that late when the start came
// soon after the device opened again. A resting PulseOutput corks its
// stream instead (the server then costs about 0.7 % of a core, this
// process nothing) and uncorks it at once when held again; only after
// kDisconnectSeconds of rest does it let go of the stream and the server.
class PulseOutput final : public AudioOutput
{
public:
    // Null, with the server's reason in `error`, when no PulseAudio server
    // answers. The stream connects when something holds the output.
    static std::unique_ptr<PulseOutput> open(QString *error);
    ~PulseOutput() override;
    bool isSoundDevice() const override { return true; }

    static constexpr double kDisconnectSeconds = 30.0;

protected:
    void lockMixing() override;
    void unlockMixing() override;
    void suspend() override;
    QString resume() override;
    bool deviceLost() const override;

private:
    PulseOutput();
    // With the main loop locked.
    QString connect();
    void disconnect();
    bool connected() const;
    static void write(pa_stream *stream, std::size_t bytes, void *self);

    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    // Guarded by the main loop's lock: while set, the write callback hands
    // the server silence and mixes nothing.
    bool m_corked = true;
    platform::TimerRef m_disconnectTimer;
};

} // namespace media
