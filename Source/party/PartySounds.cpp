/*
 * Synthesises the party's cues in code and plays them through the media library. samples() mixes
 * tones into floats, wavFile() packs them as 16-bit mono, pathOf() writes the files for the cues
 * into one temporary folder on first use, and movie() opens a cue's file and keeps it in m_movies.
 * prepare() fills those slots ahead of time; play() works without it, but then does that work when
 * a cue is first wanted.
 */
#include "Source/party/PartySounds.h"

#include "media/Movie.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A tone of `frequency` for `seconds`, its partials given by `harmonics`
// (amplitude of the 1st, 2nd, ... partial), shaped by a quick attack and an
// exponential decay so that it starts and ends without a click.
void addTone(std::vector<float> &out, double start, double seconds, double frequency,
             std::initializer_list<double> harmonics, double gain, double glideTo = 0)
{
    const int rate = PartySounds::kRate;
    const auto first = std::size_t(start * rate);
    const auto count = std::size_t(seconds * rate);
    // The buffer grows but is never cut, and samples are added below, so tones can overlap: the
    // second note of Right starts at 0.12 s, before the first ends at 0.14 s.
    out.resize(std::max(out.size(), first + count), 0.0f);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double f = glideTo > 0 ? frequency + (glideTo - frequency) * t / seconds : frequency;
        // Summing the phase step by step keeps the wave continuous while the frequency glides.
        phase += 2 * std::numbers::pi * f / rate;
        double value = 0;
        int n = 1;
        for (const double amplitude : harmonics)
            value += amplitude * std::sin(phase * n++);
        const double attack = std::min(1.0, t / 0.005);
        // The decay alone stops at exp(-3), about 5 % of the level, so the last 20 ms are also
        // faded towards zero.
        const double release = std::min(1.0, (seconds - t) / 0.02);
        const double envelope = attack * release * std::exp(-3.0 * t / seconds);
        out[first + i] += float(gain * envelope * value);
    }
}

} // namespace

PartySounds::PartySounds() = default;
PartySounds::~PartySounds() = default;

std::vector<float> PartySounds::samples(Cue cue)
{
    std::vector<float> out;
    switch (cue) {
    case Buzz:
        // A short bright buzz: odd partials of a low tone.
        addTone(out, 0.0, 0.28, 196.0, {1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.15}, 0.35);
        break;
    case Right:
        // Two rising notes, a fifth apart.
        addTone(out, 0.0, 0.14, 784.0, {1.0, 0.2}, 0.35);
        addTone(out, 0.12, 0.32, 1175.0, {1.0, 0.2}, 0.35);
        break;
    case Wrong:
        // A falling, rough low tone.
        addTone(out, 0.0, 0.5, 220.0, {1.0, 0.5, 0.33, 0.25}, 0.3, 140.0);
        break;
    }
    // Keeps the later product with 32767 inside 16 bits, whatever the gains add up to.
    for (float &value : out)
        value = std::clamp(value, -1.0f, 1.0f);
    return out;
}

QByteArray PartySounds::wavFile(const std::vector<float> &samples)
{
    const auto dataBytes = quint32(samples.size() * 2);
    QByteArray file;
    const auto add32 = [&file](quint32 value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        file.append(bytes, 4);
    };
    const auto add16 = [&file](quint16 value) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        file.append(bytes, 2);
    };
    file.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    add32(36 + dataBytes);
    file.append("WAVEfmt ", 8);
    add32(16);
    add16(1); // PCM
    add16(1); // mono
    add32(kRate);
    add32(kRate * 2);
    add16(2);
    add16(16);
    file.append("data", 4);
    add32(dataBytes);
    for (const float value : samples)
        add16(quint16(qint16(std::lround(value * 32767.0f))));
    return file;
}

QString PartySounds::pathOf(Cue cue)
{
    // Indexed by the Cue value, so the order has to follow that enum.
    static const char *const names[] = {"buzz", "right", "wrong"};
    if (!m_folder) {
        m_folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/tonrix-sounds-XXXXXX"));
        // m_folder stays set after a failure, so later calls return an empty path without trying
        // again.
        if (!m_folder->isValid())
            return {};
        for (int each = 0; each < kCues; ++each) {
            QFile file(
                m_folder->filePath(QString::fromLatin1(names[each]) + QStringLiteral(".wav")));
            if (file.open(QIODevice::WriteOnly))
                file.write(wavFile(samples(Cue(each))));
        }
    }
    if (!m_folder->isValid())
        return {};
    return m_folder->filePath(QString::fromLatin1(names[cue]) + QStringLiteral(".wav"));
}

const std::shared_ptr<media::Movie> &PartySounds::movie(Cue cue)
{
    // A reference to the slot, so the assignment below fills the cache. A failed open leaves it
    // null.
    std::shared_ptr<media::Movie> &movie = m_movies[std::size_t(cue)];
    if (!movie) {
        if (const QString path = pathOf(cue); !path.isEmpty())
            movie = media::openMovieAtPath(path).movie;
        // Ready, but no reason to keep the sound device awake meanwhile.
        if (movie)
            movie->setOutputNeeded(false);
    }
    return movie;
}

void PartySounds::prepare()
{
    for (int cue = 0; cue < kCues; ++cue)
        movie(Cue(cue));
}

void PartySounds::play(Cue cue)
{
    ++m_played[std::size_t(cue)];
    if (const std::shared_ptr<media::Movie> &sound = movie(cue)) {
        // Rewinding first lets a cue that is still sounding start over from its beginning.
        sound->stop();
        sound->setTime(0);
        sound->start();
    }
}
