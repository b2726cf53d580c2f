/*
 * Picks a random second for a sample to start from, and asks the decoder whether a given start can
 * be heard.
 */
#include "Source/quiz/SampleStart.h"

#include "Source/quiz/MovieAdditions.h"
#include "Source/quiz/Random.h"
#include "Source/startup/GamePreferences.h"

#include "media/Movie.h"

#include <optional>

std::int32_t randomSampleStart(const media::Movie &movie)
{
    const std::int32_t sampleTime = GamePreferences::musicSampleTime();
    const std::int32_t startTime = GamePreferences::musicSampleStartTime();
    const std::int32_t endTime = GamePreferences::musicSampleEndTime();
    std::int32_t length = durationInSeconds(movie);
    // The exact duration, where known, replaces the stated one and is cut to whole seconds.
    if (const std::optional<media::TimeValue> exact = movie.exactDuration())
        length = std::int32_t(*exact / movie.timeScale());
    // With 200 seconds, margins of 10 and 15 and a 20-second sample, starts run from 10 to 165.
    return RandomInteger(startTime, length - endTime - sampleTime);
}

bool sampleStartCanSound(media::Movie &movie, std::int32_t seconds)
{
    switch (movie.checkStart(media::TimeValue(seconds) * movie.timeScale()).outcome) {
    case media::StartOutcome::PastTheEnd:
    case media::StartOutcome::SeekFailed:
    case media::StartOutcome::NoAudio:
        return false;
    case media::StartOutcome::Sound:
    case media::StartOutcome::Silence:
    case media::StartOutcome::Unchecked:
        return true;
    }
    return true;
}
