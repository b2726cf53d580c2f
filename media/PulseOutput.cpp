/*
 * Plays the mixed sound through a PulseAudio stream whose write callback, on libpulse's own
 * thread, takes samples from mix(). The main loop's lock guards the context, the stream and
 * m_corked, and doubles as the mixing lock. open() starts the loop and tries the server once;
 * after that resume() uncorks the stream or connects anew, while suspend() corks it and sets a
 * timer that ends the connection after a long rest. connect() waits for that thread, so it must be
 * called from another one.
 */
#include "media/PulseOutput.h"

#include <pulse/pulseaudio.h>

#include <cstring>

namespace media {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Two floats of 4 bytes make 8 bytes a frame, so the 512 frames below come to 4096 bytes.
constexpr std::size_t kFrameBytes = kChannels * sizeof(float);
// What the server keeps ahead of what is heard: 512 frames (10.7 ms), as
// SDL asks for.
constexpr std::uint32_t kBufferBytes = 512 * kFrameBytes;

QString serverError(pa_context *context)
{
    // Without a context there is no error code to read, so a refused connection is reported.
    const int code = context ? pa_context_errno(context) : PA_ERR_CONNECTIONREFUSED;
    return QStringLiteral("PulseAudio: ") + QString::fromUtf8(pa_strerror(code));
}

// State changes wake whoever waits for them in connect().
void signalLoop(pa_threaded_mainloop *mainloop)
{
    pa_threaded_mainloop_signal(mainloop, 0);
}

// Cork and flush requests return a reference the caller must release. Releasing it does not cancel
// the request; null means that none was made.
void forget(pa_operation *operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

PulseOutput::PulseOutput()
    : AudioOutput({kRate, kChannels},
                  {QStringLiteral("pulse"), kRate, kChannels, QStringLiteral("f32"), 512})
{
    markSuspended();
}

std::unique_ptr<PulseOutput> PulseOutput::open(QString *error)
{
    std::unique_ptr<PulseOutput> output(new PulseOutput);
    output->m_mainloop = pa_threaded_mainloop_new();
    if (!output->m_mainloop || pa_threaded_mainloop_start(output->m_mainloop) < 0) {
        if (error)
            *error = QStringLiteral("PulseAudio: no main loop");
        return nullptr;
    }
    // A first connection tells whether a server answers at all; the
    // stream waits for the first hold.
    pa_threaded_mainloop_lock(output->m_mainloop);
    const QString reason = output->connect();
    // Needed after a failure too, because connect() leaves behind whatever it had made.
    output->disconnect();
    pa_threaded_mainloop_unlock(output->m_mainloop);
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return output;
}

PulseOutput::~PulseOutput()
{
    stopIdleTimer();
    m_disconnectTimer->invalidate();
    if (!m_mainloop)
        return;
    pa_threaded_mainloop_lock(m_mainloop);
    disconnect();
    // The lock must be given back before the loop is stopped: stopping waits for the loop's
    // thread, which may need the lock to finish.
    pa_threaded_mainloop_unlock(m_mainloop);
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

// Blocks until the context and then the stream are ready, and returns an empty string on success.
// After a failure the half-made connection stays in the members, and the caller clears it with
// disconnect().
QString PulseOutput::connect()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Tonrix");
    if (!m_context)
        return serverError(nullptr);
    pa_context_set_state_callback(
        m_context,
        [](pa_context *, void *loop) { signalLoop(static_cast<pa_threaded_mainloop *>(loop)); },
        m_mainloop);
    // Without autospawn, a missing server is an error here and is not started on the program's
    // behalf.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return serverError(m_context);
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(m_context);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            return serverError(m_context);
        // Waiting gives up the lock so that the loop's thread can change the state and signal. A
        // wake-up does not say what changed, so the state is read again each time round.
        pa_threaded_mainloop_wait(m_mainloop);
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, kChannels};
    m_stream = pa_stream_new(m_context, "Sample", &spec, nullptr);
    if (!m_stream)
        return serverError(m_context);
    pa_stream_set_state_callback(
        m_stream,
        [](pa_stream *, void *loop) { signalLoop(static_cast<pa_threaded_mainloop *>(loop)); },
        m_mainloop);
    // Set before the stream connects, so that the server's first request for data already finds
    // it.
    pa_stream_set_write_callback(m_stream, &PulseOutput::write, this);
    pa_buffer_attr buffer;
    // The value -1 leaves a field to the server; only the target length is chosen here. With
    // PA_STREAM_ADJUST_LATENCY the server tries to fit the sink's own delay within that length as
    // well.
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = kBufferBytes;
    buffer.prebuf = std::uint32_t(-1);
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0)
        return serverError(m_context);
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            return serverError(m_context);
        pa_threaded_mainloop_wait(m_mainloop);
    }
    return {};
}

void PulseOutput::disconnect()
{
    if (m_stream) {
        // The callbacks go first, so that ending the connection cannot call back into this object.
        // The stream is released before the context it belongs to.
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

bool PulseOutput::connected() const
{
    // The pointers stay set when the server goes away; only the states show that the connection
    // has failed.
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY && m_stream &&
           pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

void PulseOutput::suspend()
{
    pa_threaded_mainloop_lock(m_mainloop);
    // From here on the write callback mixes nothing: once the lock is
    // given back, mix() no longer runs.
    m_corked = true;
    if (connected())
        forget(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    pa_threaded_mainloop_unlock(m_mainloop);
    // Each rest starts its own full wait, so the timer of an earlier one is dropped first.
    m_disconnectTimer->invalidate();
    m_disconnectTimer =
        platform::Timer::scheduledTimer(kDisconnectSeconds, [this](platform::Timer *) {
            m_disconnectTimer.reset();
            if (isRunning())
                return;
            pa_threaded_mainloop_lock(m_mainloop);
            disconnect();
            pa_threaded_mainloop_unlock(m_mainloop);
        });
}

QString PulseOutput::resume()
{
    m_disconnectTimer->invalidate();
    m_disconnectTimer.reset();
    pa_threaded_mainloop_lock(m_mainloop);
    QString error;
    if (connected()) {
        // What the server still holds from before the rest is dropped, so
        // that the next write comes at once and is heard next.
        forget(pa_stream_flush(m_stream, nullptr, nullptr));
        forget(pa_stream_cork(m_stream, 0, nullptr, nullptr));
    } else {
        // connect() overwrites both pointers without releasing them, so the remains of a lost
        // connection must go first.
        disconnect();
        error = connect();
        if (!error.isEmpty())
            disconnect();
    }
    // The write callback may already have run while connect() waited, and gave silence then.
    // Mixing begins only here, with the stream ready, and stays off after a failure.
    m_corked = !error.isEmpty();
    pa_threaded_mainloop_unlock(m_mainloop);
    return error;
}

bool PulseOutput::deviceLost() const
{
    pa_threaded_mainloop_lock(m_mainloop);
    const bool lost = !connected();
    pa_threaded_mainloop_unlock(m_mainloop);
    return lost;
}

void PulseOutput::lockMixing()
{
    // libpulse calls write() with this same lock held, so mix() cannot run until it is given back.
    pa_threaded_mainloop_lock(m_mainloop);
}

void PulseOutput::unlockMixing()
{
    pa_threaded_mainloop_unlock(m_mainloop);
}

// The main loop's thread, with its lock held: the real-time side.
void PulseOutput::write(pa_stream *stream, std::size_t bytes, void *self)
{
    auto *output = static_cast<PulseOutput *>(self);
    // Only whole frames are written: of 4100 bytes asked for, 4096 are filled as 512 frames and
    // the last 4 end the loop.
    while (bytes >= kFrameBytes) {
        void *data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        // The server's buffer may be smaller or larger than asked for. A smaller one takes further
        // rounds; a larger one is filled only as far as the request goes.
        const std::size_t frames = std::min(size, bytes) / kFrameBytes;
        if (frames == 0) {
            // A buffer that was begun but will not be written has to be handed back.
            pa_stream_cancel_write(stream);
            return;
        }
        size = frames * kFrameBytes;
        if (output->m_corked)
            std::memset(data, 0, size);
        else
            output->mix(static_cast<float *>(data), int(frames));
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
    }
}

} // namespace media
