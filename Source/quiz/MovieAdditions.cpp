#include "Source/quiz/MovieAdditions.h"

std::int32_t timeScale(const media::Movie &movie)
{
    return movie.timeScale();
}

std::int32_t duration(const media::Movie &movie)
{
    return movie.duration();
}

std::int32_t durationInSeconds(const media::Movie &movie)
{
    const std::int32_t scale = timeScale(movie);
    // A movie always has a positive scale; answer 0 rather than divide by 0.
    return scale > 0 ? duration(movie) / scale : 0;
}

void setMovieTime(media::Movie &movie, std::int32_t time)
{
    movie.setTime(time);
}

void setMovieTimeInSeconds(media::Movie &movie, std::int32_t seconds)
{
    // A 32-bit product, wrapping like the platform's rather than overflowing.
    const auto product = std::uint32_t(seconds) * std::uint32_t(timeScale(movie));
    setMovieTime(movie, std::int32_t(product));
}

std::int16_t volume(const media::Movie &movie)
{
    return movie.volume();
}

void setVolume(media::Movie &movie, std::int16_t volume)
{
    movie.setVolume(volume);
}
