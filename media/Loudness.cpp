/*
 * Finds how loud a track is and turns that into a playback gain. One lookup, through tags, cache
 * and measurement, serves both the synchronous findLoudness() and the service's two workers. The
 * service keeps its queues under one mutex and the cache under another; urgent answers are posted
 * back to the service's thread, while background lookups only fill the cache. matchLoudness()
 * joins the two halves and applies the gain if the movie still exists when its answer arrives.
 */
#include "media/Loudness.h"

#include "media/LoudnessCache.h"
#include "media/LoudnessMeter.h"
#include "media/LoudnessTags.h"
#include "media/Movie.h"

#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <sys/resource.h>

namespace media {
namespace {

// Kept clear of the ceiling, so that rounding never reaches it.
constexpr double kPeakMargin = 0.1;
// A near-silent track with no known peak is not raised into noise.
constexpr double kLargestBoost = 24.0;
// The cache is rewritten after this many new measurements, and whenever
// a worker runs out of work.
constexpr int kSaveEvery = 25;

// The caller holds the guard that protects the cache.
std::optional<Loudness> fromCache(LoudnessCache &cache, const LoudnessCache::Key &key)
{
    cache.load();
    const auto entry = cache.find(key);
    if (!entry)
        return std::nullopt;
    return Loudness{entry->lufs, entry->peak, LoudnessSource::Cache};
}

// The order the player's library asks for: its tags, then what was
// measured before, then a measurement. `guard` is held around the cache
// only, never while a file is read.
std::optional<Loudness> lookUp(const QString &path, LoudnessMeter meter, LoudnessCache &cache,
                               std::mutex &guard, int *measured)
{
    if (auto tagged = readLoudnessTags(path))
        return tagged;
    // Without a key a result could be neither found nor stored, so the file is not measured at
    // all.
    const auto key = LoudnessCache::keyOf(path);
    if (!key)
        return std::nullopt;
    {
        std::lock_guard lock(guard);
        if (auto cached = fromCache(cache, *key))
            return cached;
    }
    const auto measurement =
        meter ? meter(path, MeasureSpan::Blocks, nullptr) : std::optional<LoudnessMeasurement>();
    // A failure leaves no entry in the cache, so the next lookup of this file tries to measure it
    // again.
    if (!measurement)
        return std::nullopt;
    {
        std::lock_guard lock(guard);
        cache.insert(*key, {measurement->lufs, measurement->peak});
    }
    if (measured)
        ++*measured;
    return Loudness{measurement->lufs, measurement->peak, LoudnessSource::Measured};
}

// Background measuring yields to everything else. On Linux the nice
// value is per thread; 0 names the calling one.
void lowerThisThreadsPriority()
{
    setpriority(PRIO_PROCESS, 0, 19);
}

} // namespace

std::optional<LoudnessMeasurement> measureLoudness(const QString &path, MeasureSpan span,
                                                   QString *error)
{
    const LoudnessMeter meter = backend().loudnessMeter();
    if (!meter) {
        if (error)
            *error = QStringLiteral("no media backend to decode with");
        return std::nullopt;
    }
    return meter(path, span, error);
}

QString loudnessSourceName(LoudnessSource source)
{
    switch (source) {
    case LoudnessSource::Tag:
        return QStringLiteral("tag");
    case LoudnessSource::SoundCheck:
        return QStringLiteral("soundcheck");
    case LoudnessSource::Cache:
        return QStringLiteral("cache");
    case LoudnessSource::Measured:
        break;
    }
    return QStringLiteral("measured");
}

// The smallest of three limits wins. At -23 LUFS with peak 0.5 the target asks for +5 dB, but the
// peak allows only -1 - 0.1 + 6.02 = 4.92 dB, so the gain is 4.92. At -50 LUFS with an unknown
// peak, the 32 dB asked for are cut to 24. A peak of 0 counts as no limit, which also keeps it out
// of the logarithm.
double loudnessGainDb(const Loudness &loudness)
{
    double gain = std::min(kTargetLoudness - loudness.lufs, kLargestBoost);
    if (loudness.peak > 0)
        gain = std::min(gain, kPeakCeiling - kPeakMargin - 20.0 * std::log10(loudness.peak));
    return gain;
}

// Uses the amplitude scale of 20 dB per factor of ten: 0 dB gives 1.0 and -20 dB gives 0.1.
float loudnessGain(const Loudness &loudness)
{
    return float(std::pow(10.0, loudnessGainDb(loudness) / 20.0));
}

struct LoudnessService::Private
{
    struct Request
    {
        QString path;
        QPointer<QObject> context; // made and read on the service's thread
        Answer answer;
    };

    explicit Private(const QString &file) : cache(file) {}

    // Called on a worker; the queued call moves the answer to the service's thread, where the
    // context can be checked without racing its destruction. A failed lookup is still answered,
    // with nullopt, but a request whose context is null or gone gets no answer.
    void deliver(LoudnessService *service, Request request, std::optional<Loudness> loudness)
    {
        QMetaObject::invokeMethod(
            service,
            [request = std::move(request), loudness] {
                if (request.context)
                    request.answer(loudness);
            },
            Qt::QueuedConnection);
    }

    // Writes only if the cache has changed, and then either when forced or once 25 measurements
    // have gathered. cacheGuard is held through the save, so the other worker cannot insert
    // halfway.
    void saveIfDue(bool force)
    {
        std::lock_guard lock(cacheGuard);
        if (cache.isDirty() && (force || unsaved >= kSaveEvery)) {
            cache.save();
            unsaved = 0;
        }
    }

    void runUrgent(LoudnessService *service)
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return quit || !urgent.empty(); });
            // Checked before the queue, so requests still waiting at shutdown are dropped instead
            // of delaying it.
            if (quit)
                return;
            Request request = std::move(urgent.front());
            urgent.pop_front();
            lock.unlock();
            int measured = 0;
            auto loudness = lookUp(request.path, meter.load(), cache, cacheGuard, &measured);
            unsaved += measured;
            // Answered before the cache is saved, so that the question does not wait for the disk.
            deliver(service, std::move(request), loudness);
            lock.lock();
            const bool idle = urgent.empty();
            lock.unlock();
            saveIfDue(idle);
            lock.lock();
        }
    }

    void runBackground()
    {
        lowerThisThreadsPriority();
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [&] { return quit || !background.empty(); });
            if (quit)
                return;
            const QString path = background.front();
            background.pop_front();
            // Set under the same lock as the pop; otherwise waitForPrefetch() could find the queue
            // empty while its last track is still being looked up.
            backgroundBusy = true;
            lock.unlock();
            int measured = 0;
            // The result is discarded on purpose: what counts is the cache entry that a later
            // request will find.
            lookUp(path, meter.load(), cache, cacheGuard, &measured);
            unsaved += measured;
            lock.lock();
            const bool idle = background.empty();
            lock.unlock();
            saveIfDue(idle);
            lock.lock();
            // Cleared only after the save, so a caller of waitForPrefetch() returns with the due
            // write already done.
            backgroundBusy = false;
            if (background.empty())
                drained.notify_all();
        }
    }

    // The backend's, taken on the service's thread: the backend is not for
    // the workers. A module's meter stays loaded for the rest of the run.
    std::atomic<LoudnessMeter> meter{nullptr};
    LoudnessCache cache;
    std::mutex cacheGuard;
    // Atomic because both workers add to it outside cacheGuard.
    std::atomic<int> unsaved{0};

    // Guards both queues, backgroundBusy and quit. The workers let go of it while they read files
    // or save, so queueing a path does not wait for that work.
    std::mutex mutex;
    // Shared by both workers, hence notify_all(): a single notification could wake the one whose
    // queue is empty.
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<Request> urgent;
    std::deque<QString> background;
    bool backgroundBusy = false;
    bool quit = false;
    std::thread urgentThread;
    std::thread backgroundThread;
};

LoudnessService::LoudnessService(const QString &cacheFile, QObject *parent)
    : QObject(parent),
      d(std::make_unique<Private>(cacheFile.isEmpty() ? standardCacheFile() : cacheFile))
{
    // Started in the body, once d is set, because both threads reach everything through it.
    d->urgentThread = std::thread([this] { d->runUrgent(this); });
    d->backgroundThread = std::thread([this] { d->runBackground(); });
}

LoudnessService::~LoudnessService()
{
    {
        std::lock_guard lock(d->mutex);
        d->quit = true;
    }
    d->wake.notify_all();
    // Joined before anything else goes: the workers use the cache and post
    // their answers to this object.
    d->urgentThread.join();
    d->backgroundThread.join();
    // Picks up measurements that had not yet reached the save threshold.
    d->saveIfDue(true);
}

LoudnessService &LoudnessService::instance()
{
    // The service belongs to the thread that makes this first call, and answers are delivered
    // there.
    static LoudnessService service;
    return service;
}

QString LoudnessService::standardCacheFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/tonrix/loudness.cache");
}

void LoudnessService::request(const QString &path, QObject *context, Answer answer)
{
    // Stored before the request is queued, so the worker that takes it finds the meter in place.
    d->meter.store(backend().loudnessMeter());
    {
        std::lock_guard lock(d->mutex);
        d->urgent.push_back({path, context, std::move(answer)});
    }
    d->wake.notify_all();
}

void LoudnessService::prefetch(const QStringList &paths)
{
    if (!paths.isEmpty())
        d->meter.store(backend().loudnessMeter());
    {
        std::lock_guard lock(d->mutex);
        // Paths not yet begun are forgotten; a track already taken by the worker is finished.
        d->background.assign(paths.cbegin(), paths.cend());
    }
    d->wake.notify_all();
}

void LoudnessService::stopPrefetch()
{
    prefetch({});
}

void LoudnessService::waitForPrefetch()
{
    std::unique_lock lock(d->mutex);
    d->drained.wait(lock, [&] { return d->background.empty() && !d->backgroundBusy; });
}

std::optional<Loudness> findLoudness(const QString &path, const QString &cacheFile)
{
    LoudnessCache cache(cacheFile.isEmpty() ? LoudnessService::standardCacheFile() : cacheFile);
    // Nothing else shares this local cache; the mutex is there only because lookUp() needs one.
    std::mutex guard;
    auto loudness = lookUp(path, backend().loudnessMeter(), cache, guard, nullptr);
    if (cache.isDirty())
        cache.save();
    return loudness;
}

void matchLoudness(const std::shared_ptr<Movie> &movie, const QString &path)
{
    if (!movie)
        return;
    LoudnessService &service = LoudnessService::instance();
    // The service is its own context, so the weak pointer alone decides whether the movie is still
    // there; a pending lookup does not keep it alive. When no loudness is found, the movie's gain
    // is left as it was.
    service.request(path, &service,
                    [weak = std::weak_ptr<Movie>(movie)](const std::optional<Loudness> &loudness) {
                        const auto current = weak.lock();
                        if (current && loudness)
                            current->setLoudnessGain(loudnessGain(*loudness));
                    });
}

} // namespace media
