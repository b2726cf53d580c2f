/*
 * Builds the audio files that the loudness tests run on, measures them with ffmpeg and tags them
 * through TagLib. The first call of path() runs generate(), which renders one tune as a float WAV,
 * measures it, and encodes the listed tracks from it with a volume offset that brings each to its
 * level. The tags of those tracks go on last, once the encoders have finished writing. The tag
 * writers choose the format from the file extension and also serve tests directly. A failed ffmpeg
 * run or a failed save throws std::runtime_error, so no test goes on with a half-made file.
 */
#include "tests/media/LoudnessFiles.h"

#include "tests/media/ToneFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace loudness {
namespace {

// Four plucked notes a second over a slower bass: the notes change, the
// level over any three seconds does not.
const QString kTune =
    QStringLiteral("0.5*sin(PI*mod(t*4\\,1))*(sin(2*PI*t*220*pow(2\\,mod(floor(t*4)*7\\,12)/12))"
                   "+0.3*sin(4*PI*t*220*pow(2\\,mod(floor(t*4)*7\\,12)/12)))"
                   "+0.15*sin(2*PI*t*110*pow(2\\,mod(floor(t/2)*5\\,12)/12))");
constexpr int kSeconds = 75;

// Knows no quoting, so it suits fixed options. Paths and filter expressions are added as list
// items of their own, which keeps a space inside them intact.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Goes by the suffix, with FLAC for whatever is neither MP3 nor M4A. The sample format is named
// because the tune is float and the encoder could otherwise choose a deeper one than 16 bits.
QStringList encoding(const QString &name)
{
    if (name.endsWith(QLatin1String(".mp3")))
        return split("-c:a libmp3lame -b:a 192k");
    if (name.endsWith(QLatin1String(".m4a")))
        return split("-c:a aac -b:a 192k");
    return split("-c:a flac -sample_fmt s16");
}

// Starts the whole batch before waiting for its first process, so the commands run side by side.
// For that reason no command may read what another one of the same batch writes.
void runAll(const std::vector<QStringList> &commands)
{
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList &arguments : commands) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("ffmpeg"),
                       split("-hide_banner -loglevel error -y") + arguments);
        running.push_back(std::move(process));
    }
    for (const auto &process : running) {
        // The two minutes count for each wait, not for the batch. An ffmpeg that cannot be started
        // also ends here, as waitForFinished() then returns false. Throwing destroys the remaining
        // QProcess objects, which kills what still runs.
        if (!process->waitForFinished(120000) || process->exitCode() != 0)
            throw std::runtime_error("ffmpeg failed: " +
                                     process->arguments().join(QLatin1Char(' ')).toStdString());
    }
}

QString gainText(double gain)
{
    return QString::number(gain, 'f', 2) + QStringLiteral(" dB");
}

// Must not call path(): it runs inside the initialization of that function's static, and entering
// it again would be undefined. File names are therefore put together from dir here.
void generate(const QString &dir)
{
    // Files of an earlier run go first, so that their old tags cannot mix with the new ones.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString tune = dir + QStringLiteral("/tune.wav");
    const QString source =
        QStringLiteral("aevalsrc=exprs='%1':s=44100:d=%2").arg(kTune).arg(kSeconds);
    // Clicks of 2 samples twice a second on the tune at -30 LUFS (both
    // 3 dB down once spread over two channels).
    const QString spikes =
        QStringLiteral("aevalsrc=exprs='0.12*(%1)+lt(mod(n\\,22050)\\,2)':s=44100:d=40").arg(kTune);
    // This batch holds what needs no measured level. The constant and stepped files give one
    // expression per channel, so no downmix or upmix changes their amplitudes; the tests count on
    // exactly 0.5 and 0.05.
    runAll(
        {QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                     QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                     QStringLiteral("pcm_f32le"), tune},
         QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), spikes,
                     QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                     QStringLiteral("flac"), QStringLiteral("-sample_fmt"), QStringLiteral("s16"),
                     dir + QStringLiteral("/spiky.flac")},
         QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=exprs='0.5|0.5':s=44100:d=3"), QStringLiteral("-c:a"),
                     QStringLiteral("flac"), QStringLiteral("-sample_fmt"), QStringLiteral("s16"),
                     dir + QStringLiteral("/constant.flac")},
         QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=exprs='(0.05+0.45*gte(t\\,1))*sin(2*PI*441*t)|"
                                    "(0.05+0.45*gte(t\\,1))*sin(2*PI*441*t)':s=44100:d=2"),
                     QStringLiteral("-c:a"), QStringLiteral("flac"), QStringLiteral("-sample_fmt"),
                     QStringLiteral("s16"), dir + QStringLiteral("/stepped.flac")}});
    // A level the K-weighting would not hear, told by its tag instead.
    writeReplayGain(dir + QStringLiteral("/constant.flac"), QStringLiteral("-6.02 dB"));
    // The tune's own loudness has to be known before the offsets can be worked out, which is why
    // the encoding waits for a second batch.
    const double base = ffmpegLoudness(tune).lufs;
    std::vector<QStringList> commands;
    for (const TestFile &file : files()) {
        if (file.spiky)
            continue;
        // If the tune measured -20 LUFS, a level of -34 would give volume=-14.000dB.
        QString filter = QStringLiteral("volume=%1dB").arg(file.level - base, 0, 'f', 3);
        // The factor runs from 0.25 (-12 dB) to 1 and back every 25 seconds, three swells in 75.
        // Without eval=frame the expression would be worked out once and the volume would stand
        // still.
        if (file.varying)
            filter += QStringLiteral(",volume=eval=frame:volume='0.25+0.75*abs(sin(2*PI*t/50))'");
        commands.push_back(QStringList{QStringLiteral("-i"), tune, QStringLiteral("-af"), filter} +
                           encoding(file.name) + QStringList{dir + QLatin1Char('/') + file.name});
    }
    runAll(commands);
    for (const TestFile &file : files()) {
        // The gain is what leads from the claimed loudness to -18 LUFS: a claim of -28 is written
        // as "10.00 dB", the false claim of -12 as "-6.00 dB".
        if (file.tagged)
            writeReplayGain(dir + QLatin1Char('/') + file.name, gainText(-18.0 - *file.tagged));
    }
}

// TagLib reports a failed save by returning false. Taking a callable lets the differing save()
// calls of the file types share this one check.
template <typename Save> void saved(Save &&save, const QString &path)
{
    if (!save())
        throw std::runtime_error("cannot tag " + path.toStdString());
}

// Names UTF-8 explicitly, since TagLib takes a std::string as Latin-1 by default.
TagLib::String text(const QString &value)
{
    return TagLib::String(value.toStdString(), TagLib::String::UTF8);
}

} // namespace

// The order matters to callers: the meter test pairs these entries by index with the references
// ffmpeg returns.
const std::vector<TestFile> &files()
{
    static const std::vector<TestFile> all{
        {QStringLiteral("quiet34.mp3"), -34, std::nullopt, false},
        {QStringLiteral("quiet28.flac"), -28, -28.0, false},
        {QStringLiteral("mid22.m4a"), -22, -22.0, false},
        {QStringLiteral("mid18.flac"), -18, std::nullopt, false},
        {QStringLiteral("loud14.mp3"), -14, -14.0, false},
        {QStringLiteral("loud11.m4a"), -11, std::nullopt, false},
        {QStringLiteral("loud8.mp3"), -8, std::nullopt, false},
        // The tag says -12 LUFS of a track at -20: the tag wins.
        {QStringLiteral("lying20.flac"), -20, -12.0, false},
        {QStringLiteral("spiky.flac"), -30, std::nullopt, true},
        {QStringLiteral("swelling.m4a"), -16, std::nullopt, false, true},
    };
    return all;
}

QString path(const QString &name)
{
    // The static makes generate() run once per process, at the first call, with other threads
    // waiting for it. If it throws, the static stays unset and the next call tries again. The name
    // is not checked against files().
    static const QString dir = [] {
        const QString dir = QStringLiteral(TONRIX_BINARY_DIR "/tests/media/loudness");
        generate(dir);
        return dir;
    }();
    return dir + QLatin1Char('/') + name;
}

Reference ffmpegLoudness(const QString &path)
{
    return ffmpegLoudness(QStringList{path}).front();
}

// Runs one ffmpeg per file side by side and collects the results in the order of the paths,
// whichever ends first. Standard error is not forwarded here, since the ebur128 summary is read
// from it.
std::vector<Reference> ffmpegLoudness(const QStringList &paths)
{
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QString &path : paths) {
        running.push_back(std::make_unique<QProcess>());
        // framelog=verbose puts the per-frame lines below the info level, so the log is little
        // more than the summary. That also keeps a process whose turn to be read has not come from
        // filling its pipe.
        running.back()->start(QStringLiteral("ffmpeg"),
                              split("-hide_banner -nostats -loglevel info -i") + QStringList{path} +
                                  split("-af ebur128=framelog=verbose:peak=sample -f null -"));
    }
    static const QRegularExpression integrated(QStringLiteral("I:\\s+(-?[0-9.]+) LUFS\\s*$"),
                                               QRegularExpression::MultilineOption);
    static const QRegularExpression peak(QStringLiteral("Peak:\\s+(-?[0-9.]+) dBFS"));
    std::vector<Reference> references;
    for (const auto &process : running) {
        const std::string name = process->arguments().join(QLatin1Char(' ')).toStdString();
        if (!process->waitForFinished(120000) || process->exitCode() != 0)
            throw std::runtime_error("ffmpeg's ebur128 failed: " + name);
        const QString log = QString::fromUtf8(process->readAllStandardError());
        QRegularExpressionMatch found;
        // Keeps the last match, as the summary stands at the end of the log.
        for (auto it = integrated.globalMatch(log); it.hasNext();)
            found = it.next();
        const QRegularExpressionMatch peakFound = peak.match(log);
        // A silent file ends here too: a peak of "-inf" does not fit the pattern.
        if (!found.hasMatch() || !peakFound.hasMatch())
            throw std::runtime_error("no ebur128 summary: " + name);
        // The peak turns from dBFS into a linear value: -6.02 becomes 0.5.
        references.push_back({found.captured(1).toDouble(),
                              std::pow(10.0, peakFound.captured(1).toDouble() / 20.0)});
    }
    return references;
}

// MP3 gets ID3v2 TXXX frames, M4A freeform atoms, FLAC and Ogg Vorbis Xiph comments. An empty peak
// writes no peak field. Any other suffix is opened as Ogg Vorbis, where the gain alone is written.
void writeReplayGain(const QString &path, const QString &gain, const QString &peak)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
        // addFrame() takes ownership of the frame, so nothing is deleted here. It appends, so
        // tagging the same MP3 twice would leave two gain frames.
        const auto add = [tag](const char *key, const QString &value) {
            auto *frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
            frame->setDescription(key);
            frame->setText(text(value));
            tag->addFrame(frame);
        };
        add("REPLAYGAIN_TRACK_GAIN", gain);
        if (!peak.isEmpty())
            add("REPLAYGAIN_TRACK_PEAK", peak);
        // Saving with this mask strips tag types outside it, such as APE, but keeps other ID3v2
        // frames. A Sound Check comment written earlier therefore survives.
        saved([&] { return file.save(TagLib::MPEG::File::ID3v2); }, path);
    } else if (path.endsWith(QLatin1String(".m4a"))) {
        TagLib::MP4::File file(name.constData());
        file.tag()->setItem("----:com.apple.iTunes:replaygain_track_gain",
                            TagLib::MP4::Item(TagLib::StringList(text(gain))));
        if (!peak.isEmpty())
            file.tag()->setItem("----:com.apple.iTunes:replaygain_track_peak",
                                TagLib::MP4::Item(TagLib::StringList(text(peak))));
        saved([&] { return file.save(); }, path);
    } else if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData());
        file.xiphComment(true)->addField("REPLAYGAIN_TRACK_GAIN", text(gain));
        if (!peak.isEmpty())
            file.xiphComment()->addField("REPLAYGAIN_TRACK_PEAK", text(peak));
        saved([&] { return file.save(); }, path);
    } else {
        TagLib::Ogg::Vorbis::File file(name.constData());
        file.tag()->addField("REPLAYGAIN_TRACK_GAIN", text(gain));
        saved([&] { return file.save(); }, path);
    }
}

void writeApeReplayGain(const QString &path, const QString &gain)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    file.APETag(true)->addValue("REPLAYGAIN_TRACK_GAIN", text(gain));
    // An ID3 tag of other things beside it, as taggers leave them.
    file.ID3v2Tag(true)->setTitle("Tune");
    // Both types have to be in the mask, or the save would strip the one left out.
    saved([&] { return file.save(TagLib::MPEG::File::APE | TagLib::MPEG::File::ID3v2); }, path);
}

// The value is in 1/256 dB and written as a bare integer: -1280 means -5 dB.
void writeR128(const QString &path, int q78)
{
    TagLib::Ogg::Opus::File file(QFile::encodeName(path).constData());
    file.tag()->addField("R128_TRACK_GAIN", TagLib::String::number(q78));
    saved([&] { return file.save(); }, path);
}

// MP3 keeps the words in an ID3v2 comment frame described as iTunNORM, with a language since such
// frames carry one. Every other suffix is opened as MP4.
void writeSoundCheck(const QString &path, const QString &words)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        auto *frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        frame->setDescription("iTunNORM");
        frame->setLanguage("eng");
        frame->setText(text(words));
        file.ID3v2Tag(true)->addFrame(frame);
        saved([&] { return file.save(TagLib::MPEG::File::ID3v2); }, path);
    } else {
        TagLib::MP4::File file(name.constData());
        file.tag()->setItem("----:com.apple.iTunes:iTunNORM",
                            TagLib::MP4::Item(TagLib::StringList(text(words))));
        saved([&] { return file.save(); }, path);
    }
}

void writeTextTag(const QString &path, const char *key, const QString &value)
{
    const QByteArray name = QFile::encodeName(path);
    if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        auto *frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(key);
        frame->setText(text(value));
        file.ID3v2Tag(true)->addFrame(frame);
        saved([&] { return file.save(TagLib::MPEG::File::ID3v2); }, path);
    } else if (path.endsWith(QLatin1String(".m4a"))) {
        TagLib::MP4::File file(name.constData());
        // The key is lowercased for the atom name, so REPLAYGAIN_ALBUM_GAIN ends in
        // replaygain_album_gain. The other formats take it as given.
        file.tag()->setItem(TagLib::String("----:com.apple.iTunes:") +
                                TagLib::String(QByteArray(key).toLower().toStdString()),
                            TagLib::MP4::Item(TagLib::StringList(text(value))));
        saved([&] { return file.save(); }, path);
    } else if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData());
        file.xiphComment(true)->addField(key, text(value));
        saved([&] { return file.save(); }, path);
    } else if (path.endsWith(QLatin1String(".opus"))) {
        // Opus needs a branch of its own, because the last one opens the file as Vorbis, a
        // different codec in the same container.
        TagLib::Ogg::Opus::File file(name.constData());
        file.tag()->addField(key, text(value));
        saved([&] { return file.save(); }, path);
    } else {
        TagLib::Ogg::Vorbis::File file(name.constData());
        file.tag()->addField(key, text(value));
        saved([&] { return file.save(); }, path);
    }
}

} // namespace loudness
