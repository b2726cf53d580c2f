#pragma once

#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace media {
class Movie;
}

// The party's short sounds for a buzz, a right and a wrong answer. The game
// makes them itself, as WAV files in a folder of its own for the run, and
// plays them as movies of the media layer: through the same output and under
// the same volume as the samples, over the sample that plays.
class PartySounds
{
public:
    enum Cue
    {
        Buzz,
        Right,
        Wrong
    };
    static constexpr int kCues = 3;
    static constexpr int kRate = 44100;

    PartySounds();
    ~PartySounds();
    PartySounds(const PartySounds &) = delete;
    PartySounds &operator=(const PartySounds &) = delete;

    // Makes the sounds and opens them, so that the first cue starts at once.
    void prepare();
    // Starts `cue` from its beginning (once the sounds could be made).
    void play(Cue cue);
    // How often each cue was started, for tests.
    int playCount(Cue cue) const { return m_played[std::size_t(cue)]; }

    // The cue's samples, mono, -1 to 1.
    static std::vector<float> samples(Cue cue);
    // A 16-bit mono WAV file of `samples`.
    static QByteArray wavFile(const std::vector<float> &samples);

private:
    QString pathOf(Cue cue);
    const std::shared_ptr<media::Movie> &movie(Cue cue);

    std::unique_ptr<QTemporaryDir> m_folder; // made on the first play
    std::array<std::shared_ptr<media::Movie>, kCues> m_movies;
    std::array<int, kCues> m_played{};
};
