/*
 * Synthesises a fixed catalogue of songs and stores them as tagged WAV files. makeDemoMusic hands
 * song numbers to worker threads; for each, makeSong derives the path and tags from the tables,
 * has synthesise compute the samples and waveFile wrap them, then tags the file and renames it
 * into place. The number alone decides a song's content, so the workers share no tune state.
 */
#include "library/DemoMusic.h"

#include "library/ParallelWork.h"

#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fileref.h>
#include <tpropertymap.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace library {

namespace {

struct Album
{
    const char *title;
    const char *artist;
    int year;
    const char *genre;
};

// The invented catalogue: twelve albums by twelve artists, two tunes each.
constexpr std::array<Album, 12> albums = {{
    {"Lanterns Over Kessler Bay", "Marigold Static", 1968, "Folk"},
    {"The Tide Clock", "Orrin & the Low Tides", 1974, "Rock"},
    {"Paper Comets", "Quill Harbour", 1979, "Pop"},
    {"Nine Small Engines", "The Brass Cartographers", 1983, "Jazz"},
    {"Caf\u00e9 Meridian", "Tamsin Okoro", 1988, "Soul"},
    {"Glass Orchard", "Lumen Drift", 1992, "Electronic"},
    {"Northbound Hymnal", "Juniper Vale Ensemble", 1996, "Classical"},
    {"Copper & Rain", "Halvard Skye", 2001, "Singer/Songwriter"},
    {"Saltwater Arithmetic", "Nadia Quell Trio", 2005, "Jazz"},
    {"Field Recordings from Nowhere", "The Fennwick Brothers", 2010, "Country"},
    {"S\u00f8ndervig Lights", "Ottoline Marsh", 2015, "Ambient"},
    {"Velvet Switchboard", "Cinder & Sable", 2021, "Electronic"},
}};

// Indexed by song number, two in a row for each album: 0 and 1 belong to the first album, 22 and
// 23 to the last. Reordering them changes file names and tags.
constexpr std::array<const char *, 24> titles = {
    "Harbour Lights at Four",   "The Kite Mechanic",       "Marmalade Sky",
    "Tin Soldier Waltz",        "Lighthouse Telegram",     "Quiet Carousel",
    "Borrowed Thunder",         "Seven Paper Boats",       "Ride the Orange Line",
    "Clockwork Sparrow",        "A Map of Small Rooms",    "Cobblestone Fever",
    "Midnight at the Aquarium", "Weather Vane Blues",      "Dandelion Express",
    "Rooftop Semaphore",        "Song for a Slow Bicycle", "Copper Moon Reel",
    "The Lantern Keeper",       "Static on Channel Nine",  "Honeycomb Overture",
    "Winter Ferris Wheel",      "Afterglow Avenue",        "\u00daltimo Tranv\u00eda",
};

constexpr std::array<const char *, 14> composers = {
    "E. Ravensworth",      "Milo Tennant",       "Aurelie Fasquelle",  "J. P. Oyelaran",
    "Greta Lindqvist",     "Desmond Achterberg", "Priya Castellane",   "Tobias Wrenfield",
    "Ingrid Solveig Haug", "Rafael Moncrieff",   "Hana Kurosawa-Bell", "Callum Drury",
    "Beatriz Olmedo",      "Anselm Vukovic",
};

constexpr int sampleRate = 16000;
// Long enough for the quiz: a sample starts past 20 seconds and lasts 20.
constexpr int songSeconds = 62;

// A small deterministic generator, so every run makes the same tunes.
class Dice
{
public:
    // A state of zero would stay zero through every shift and xor; the + 1 keeps seed 0 from
    // giving it.
    explicit Dice(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1; n must be positive.
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint32_t m_state;
};

double frequencyOf(int midiNote)
{
    // Note 69 is 440 Hz and twelve notes double it, so note 81 is 880 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// A tune: chords under a melody on the chords' scale, with a bass line.
std::vector<std::int16_t> synthesise(int number)
{
    static constexpr std::array<std::array<int, 7>, 4> scales = {{
        {0, 2, 4, 5, 7, 9, 11},
        {0, 2, 3, 5, 7, 8, 10},
        {0, 2, 3, 5, 7, 9, 10},
        {0, 2, 4, 5, 7, 9, 10},
    }};
    static constexpr std::array<std::array<int, 4>, 6> progressions = {{
        {0, 4, 5, 3},
        {0, 5, 3, 4},
        {0, 3, 4, 0},
        {5, 3, 0, 4},
        {0, 3, 5, 4},
        {3, 4, 0, 5},
    }};
    // Every draw moves the generator on, so the order of the draws is part of the tune: adding,
    // removing or moving one changes what follows it.
    Dice dice(std::uint32_t(number) + 7);
    const auto &scale = scales[std::size_t(dice.below(int(scales.size())))];
    const auto &progression = progressions[std::size_t(dice.below(int(progressions.size())))];
    const int root = 55 + dice.below(10);
    // 84 to 143 beats a minute.
    const double beat = 60.0 / (84 + dice.below(60));
    const int partials = 1 + dice.below(5);
    const double decay = 1.5 + dice.below(4);

    const auto note = [&](int degree) {
        // Rounds down for negative degrees too, so the scale index stays within 0 to 6: degree 9
        // is octave 1, index 2, and degree -1 is octave -1, index 6.
        const int octave = degree >= 0 ? degree / 7 : (degree - 6) / 7;
        return root + 12 * octave + scale[std::size_t(degree - 7 * octave)];
    };

    std::vector<float> mix(std::size_t(sampleRate * songSeconds), 0.0f);
    const auto play = [&](double start, double length, int midi, double gain, int harmonics,
                          double fall) {
        const double frequency = frequencyOf(midi);
        const std::size_t first = std::size_t(start * sampleRate);
        const std::size_t count = std::size_t(length * sampleRate);
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = double(i) / sampleRate;
            // A 10 ms rise and a 20 ms fade at the end keep a note from starting or stopping with
            // a click; the exponential between them makes it die away.
            const double envelope =
                std::min(1.0, t / 0.01) * std::exp(-fall * t) * std::min(1.0, (length - t) / 0.02);
            double value = 0;
            // The highest melody note is 88, about 1319 Hz. Its fifth harmonic, about 6593 Hz,
            // still lies below half the sample rate, 8000 Hz; higher notes or more harmonics could
            // fold back as false tones.
            for (int h = 1; h <= harmonics; ++h)
                value += std::sin(2 * std::numbers::pi * frequency * h * t) / h;
            mix[first + i] += float(gain * envelope * value);
        }
    };

    const double bar = 4 * beat;
    // Whole bars only, ending at least a second before the end. At 120 beats a minute a bar lasts
    // 2 s, so 30 bars fill 60 of the 62 seconds.
    const int bars = int((songSeconds - 1) / bar);
    // A motif of eight notes, varied from bar to bar.
    std::array<int, 8> motif{};
    for (int &degree : motif)
        degree = dice.below(8);
    for (int b = 0; b < bars; ++b) {
        const int chord = progression[std::size_t(b % 4)];
        const double start = b * bar;
        // Every other scale degree makes a triad, an octave below the melody; the bass beneath it
        // plays the chord's root, then its fifth degree.
        for (int voice : {0, 2, 4})
            play(start, bar, note(chord + voice) - 12, 0.07, 2, 0.6);
        play(start, bar / 2, note(chord) - 24, 0.16, 3, 1.5);
        play(start + bar / 2, bar / 2, note(chord + 4) - 24, 0.12, 3, 1.5);
        for (int n = 0; n < 8; ++n) {
            if (dice.below(6) == 0)
                continue; // a rest
            // In the last four bars of each eight the motif moves up two scale degrees.
            const int degree = chord + motif[std::size_t(n)] + (b % 8 >= 4 ? 2 : 0);
            play(start + n * beat / 2, beat / 2, note(degree), 0.18, partials, decay);
        }
    }
    std::vector<std::int16_t> samples(mix.size());
    // Notes that overlap can add up to more than 1, so the sum is clamped first; the factor 30000
    // then stays inside the 16-bit range.
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = std::int16_t(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 30000.0f));
    return samples;
}

void putLittleEndian(QByteArray &out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Puts a 44-byte header before the samples. The RIFF size leaves out its own first 8 bytes, hence
// 36 + dataBytes: 62 seconds are 992000 samples, 1984000 data bytes and a size field of 1984036.
QByteArray waveFile(const std::vector<std::int16_t> &samples)
{
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    QByteArray out;
    out.reserve(int(dataBytes + 44));
    out.append("RIFF");
    putLittleEndian(out, 36 + dataBytes, 4);
    out.append("WAVEfmt ");
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // PCM
    putLittleEndian(out, 1, 2); // mono
    putLittleEndian(out, sampleRate, 4);
    // Bytes a second, then bytes a sample frame, then bits a sample; all three follow from 16-bit
    // mono and must change with it.
    putLittleEndian(out, sampleRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.append("data");
    putLittleEndian(out, dataBytes, 4);
    for (const std::int16_t sample : samples)
        putLittleEndian(out, std::uint16_t(sample), 2);
    return out;
}

TagLib::String tagText(const char *utf8)
{
    return TagLib::String(utf8, TagLib::String::UTF8);
}

QString safeName(const char *text)
{
    // A slash in a name would otherwise add a folder level to the path.
    QString name = QString::fromUtf8(text);
    name.replace(u'/', u'-');
    return name;
}

// One song of the catalogue into `folder`, unless it is there.
QString makeSong(const QString &folder, int number)
{
    // Song 5 is the second tune of album 2: "Quill Harbour/Paper Comets/02 Quiet Carousel.wav".
    const Album &album = albums[std::size_t(number / 2)];
    const QString path = folder + u'/' + safeName(album.artist) + u'/' + safeName(album.title) +
                         QStringLiteral("/%1 %2.wav")
                             .arg(number % 2 + 1, 2, 10, QChar(u'0'))
                             .arg(safeName(titles[std::size_t(number)]));
    if (QFileInfo::exists(path))
        return {};
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot make the folder of ") + path;
    // Written under another name first: a half-made song is never taken for
    // a song.
    const QString partial = path + QStringLiteral(".part");
    // Opening for writing empties a partial file left by an interrupted run.
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly) || file.write(waveFile(synthesise(number))) < 0)
        return QStringLiteral("cannot write ") + partial;
    // Closing flushes the data, which TagLib then reads through its own handle.
    file.close();
    TagLib::FileRef tagged(QFile::encodeName(partial).constData(), false);
    if (tagged.isNull())
        return QStringLiteral("cannot tag ") + partial;
    TagLib::PropertyMap properties;
    properties.insert("TITLE", tagText(titles[std::size_t(number)]));
    properties.insert("ARTIST", tagText(album.artist));
    properties.insert("ALBUMARTIST", tagText(album.artist));
    properties.insert("ALBUM", tagText(album.title));
    properties.insert("GENRE", tagText(album.genre));
    properties.insert("DATE", TagLib::String::number(album.year));
    properties.insert("TRACKNUMBER", TagLib::String::number(number % 2 + 1));
    // 5 and 14 share no factor, so the first 14 songs get 14 different composers: 0, 5, 10, 1 and
    // so on.
    properties.insert("COMPOSER",
                      tagText(composers[std::size_t(number * 5 % int(composers.size()))]));
    tagged.file()->setProperties(properties);
    if (!tagged.save())
        return QStringLiteral("cannot tag ") + partial;
    // Comes last, so the final name, which the check at the top takes as done, only appears once
    // the tags are saved.
    if (!QFile::rename(partial, path))
        return QStringLiteral("cannot write ") + path;
    return {};
}

} // namespace

int demoSongCount()
{
    return int(titles.size());
}

QString demoMusicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tonrix/Demo Music");
}

QString makeDemoMusic(const QString &folder, std::atomic<int> *made, std::atomic<int> *total)
{
    if (total)
        *total = demoSongCount();
    // One slot for each song, sized beforehand, so workers write their results without a lock.
    std::vector<QString> errors(static_cast<std::size_t>(demoSongCount()));
    forEachInParallel(errors.size(), workThreadCount(), [&](std::size_t number) {
        errors[number] = makeSong(folder, int(number));
        // Counts songs that failed or were already there as well.
        if (made)
            ++*made;
    });
    // Reports the error of the lowest song number, whichever worker finished first.
    for (const QString &error : errors) {
        if (!error.isEmpty())
            return error;
    }
    return {};
}

} // namespace library
