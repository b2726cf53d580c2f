#pragma once

#include <QString>

#include <optional>
#include <vector>

// One tune (plucked notes over a bass line, not a sine) at many levels, in
// MP3, FLAC and M4A, made with the ffmpeg tool once per test run.
namespace loudness {

struct TestFile
{
    QString name;
    double level = 0;             // LUFS of the sound itself
    std::optional<double> tagged; // the LUFS its ReplayGain tag claims, when it has one
    bool spiky = false;           // loud clicks: raising it fully would clip
    bool varying = false;         // swells between -12 dB and the level, slowly
};

const std::vector<TestFile> &files();
// Besides them: "constant.flac", 3 seconds of 0.5 on both channels, tagged
// -6.02 dB; "stepped.flac", untagged, a 441 Hz sine of amplitude 0.05 for
// a second, then of 0.5 for another.
QString path(const QString &name);

// Integrated loudness and sample peak (linear) by ffmpeg's ebur128 filter.
struct Reference
{
    double lufs = 0;
    double peak = 0;
};
Reference ffmpegLoudness(const QString &path);
// The same for many files at once, in the order given.
std::vector<Reference> ffmpegLoudness(const QStringList &paths);

// ReplayGain and Sound Check tags, written the way each format keeps them.
void writeReplayGain(const QString &path, const QString &gain, const QString &peak = {});
void writeApeReplayGain(const QString &path, const QString &gain);
void writeR128(const QString &path, int q78);
void writeSoundCheck(const QString &path, const QString &words);
// Any text tag by its name (REPLAYGAIN_ALBUM_GAIN, R128_TRACK_GAIN...): an
// ID3 TXXX frame, a Vorbis comment, an iTunes freeform atom.
void writeTextTag(const QString &path, const char *key, const QString &value);

} // namespace loudness
