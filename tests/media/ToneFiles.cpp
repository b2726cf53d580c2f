/*
 * Makes a folder of small media files with ffmpeg and decodes them with the same tool for
 * comparison. Unless the environment names a ready folder, the first folder() call runs
 * generate(), which deletes the old folder, starts one ffmpeg per recipe side by side, waits for
 * them, and then derives damaged, joined and relabelled files. That order matters, because the
 * derived files are cut from the encoded ones. path() and referenceDecode() go through folder(),
 * so either may be the call that triggers the work. A failed ffmpeg or write surfaces there as
 * std::runtime_error.
 */
#include "tests/media/ToneFiles.h"
#include "tests/support/ToneSongs.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace tones {
namespace {

// Samples are whole multiples of 1/32768, which 16-bit PCM holds exactly, so a lossless copy gives
// back what frameIndex() needs. Frame 40000 has 7232/32768 on the left and 1/32768 on the right.
const QString kIndex = QStringLiteral("aevalsrc=exprs='mod(n\\,32768)/32768|floor(n/32768)/32768'");
// The phase 200*t + 300*t*t has the slope 200 + 600*t, so over 3 s the left channel climbs from
// 200 Hz to 2000 Hz and the right from 250 Hz to 1750 Hz.
const QString kChirp =
    QStringLiteral("aevalsrc=exprs='0.5*sin(2*PI*(200*t+300*t*t))|0.5*sin(2*PI*(250*t+250*t*t))'");
const QString kConstant = QStringLiteral("aevalsrc=exprs='0.5|0.5'");
// One expression makes one channel; the sources with a bar make two.
const QString kMonoTone = QStringLiteral("aevalsrc=exprs='0.5*sin(2*PI*440*t)'");

struct Recipe
{
    QString name;
    // Holds no rate or length: generate() appends both from the fields below.
    QString source; // lavfi graph
    int rate;
    double seconds;
    QStringList encoding;
};

// Splits at spaces and knows no quoting, so an argument that contains spaces has to be added as
// its own list element, as the iTunSMPB tag is.
QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

std::vector<Recipe> recipes()
{
    // In the iTunSMPB value, hex 204CC is 132300, which is 3 s at 44100 Hz, so it must change with
    // that recipe's rate or length. The pieces that get joined or repeated are made without a Xing
    // header, since it would describe one piece and not the whole.
    return {
        {QStringLiteral("index44.wav"), kIndex, 44100, 3, split("-c:a pcm_s16le")},
        {QStringLiteral("index44.flac"), kIndex, 44100, 3, split("-c:a flac -sample_fmt s16")},
        {QStringLiteral("index44.aiff"), kIndex, 44100, 3, split("-c:a pcm_s16be")},
        {QStringLiteral("index44-alac.m4a"), kIndex, 44100, 3, split("-c:a alac -sample_fmt s16p")},
        {QStringLiteral("index96-24.wav"), kIndex, 96000, 3, split("-c:a pcm_s24le")},
        {QStringLiteral("index48.wav"), kIndex, 48000, 4, split("-c:a pcm_s16le")},
        {QStringLiteral("chirp.mp3"), kChirp, 44100, 3, split("-c:a libmp3lame -b:a 192k")},
        {QStringLiteral("chirp-vbr.mp3"), kChirp, 44100, 3, split("-c:a libmp3lame -q:a 2")},
        {QStringLiteral("chirp-vbr-noxing.mp3"), kChirp, 44100, 3,
         split("-c:a libmp3lame -q:a 2 -write_xing 0")},
        {QStringLiteral("chirp.m4a"), kChirp, 44100, 3, split("-c:a aac -b:a 160k")},
        // No edit list: the encoder delay is told by iTunes's gapless tag.
        {QStringLiteral("chirp-noelst.m4a"), kChirp, 44100, 3,
         split("-c:a aac -b:a 160k -use_editlist 0 -movflags use_metadata_tags -metadata") +
             QStringList{QStringLiteral(
                 "iTunSMPB= 00000000 00000400 00000000 00000000000204CC 00000000 00000000")}},
        {QStringLiteral("chirp.aac"), kChirp, 44100, 3, split("-c:a aac -b:a 160k -f adts")},
        {QStringLiteral("chirp.ogg"), kChirp, 44100, 3, split("-c:a libvorbis -q:a 5")},
        {QStringLiteral("chirp.opus"), kChirp, 48000, 3, split("-c:a libopus -b:a 128k")},
        {QStringLiteral("mono8k.mp3"), QStringLiteral("sine=frequency=440"), 8000, 2,
         split("-c:a libmp3lame -ac 1")},
        {QStringLiteral("hi192.flac"), kChirp, 192000, 2, split("-c:a flac -sample_fmt s32")},
        {QStringLiteral("surround.m4a"), QStringLiteral("sine=frequency=440"), 48000, 2,
         split("-c:a aac -ac 6")},
        {QStringLiteral("surround.flac"), QStringLiteral("sine=frequency=440"), 48000, 2,
         split("-c:a flac -ac 6")},
        {QStringLiteral("constant.wav"), kConstant, 44100, 2, split("-c:a pcm_s16le")},
        {QStringLiteral("constant48.wav"), kConstant, 48000, 3, split("-c:a pcm_s16le")},
        {QStringLiteral("short.wav"), kChirp, 44100, 0.5, split("-c:a pcm_s16le")},
        {QStringLiteral("almost3.wav"), kChirp, 44100, 2.999, split("-c:a pcm_s16le")},
        // Halves of MP3 files whose format changes in the middle (joined below).
        {QStringLiteral("part-stereo.mp3"), kChirp, 44100, 1.5,
         split("-c:a libmp3lame -write_xing 0")},
        {QStringLiteral("part-mono.mp3"), kMonoTone, 44100, 1.5,
         split("-c:a libmp3lame -write_xing 0")},
        {QStringLiteral("part-mono22k.mp3"), kMonoTone, 22050, 1.5,
         split("-c:a libmp3lame -write_xing 0")},
        // A minute of a small constant-rate MP3 without an encoder tag,
        // repeated below into an hour's file.
        {QStringLiteral("minute8k.mp3"), QStringLiteral("sine=frequency=440"), 8000, 60,
         split("-c:a libmp3lame -ac 1 -b:a 8k -write_xing 0")},
        {QStringLiteral("cenc.m4a"), kChirp, 44100, 1,
         split("-c:a aac -encryption_scheme cenc-aes-ctr -encryption_key "
               "00112233445566778899aabbccddeeff "
               "-encryption_kid 00112233445566778899aabbccddeeff")},
    };
}

// Replaces an existing file. A short write counts as a failure; empty bytes pass, as 0 written
// equals 0 wanted.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The sample entry type of an M4A, swapped for a protected one.
void writeWithSampleEntry(const QString &from, const QString &to, const char *type)
{
    QFile file(from);
    // If the file does not open, readAll() gives no bytes and the check below throws.
    file.open(QIODevice::ReadOnly);
    QByteArray bytes = file.readAll();
    const qsizetype stsd = bytes.indexOf("stsd");
    // Searching from stsd onwards keeps an earlier "mp4a" in the file from being patched.
    const qsizetype entry = bytes.indexOf("mp4a", stsd);
    if (stsd < 0 || entry < 0)
        throw std::runtime_error("no mp4a entry in " + from.toStdString());
    // Four bytes replace four, so box sizes and offsets stay right; type must have at least four
    // characters.
    std::memcpy(bytes.data() + entry, type, 4);
    writeFile(to, bytes);
}

// Wipes dir first, so it must be a folder that holds nothing else.
void generate(const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // QProcess can be neither copied nor moved, hence the pointers. If a wait below throws, the
    // destructors kill the processes still running.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const Recipe &recipe : recipes()) {
        QStringList arguments = tonesongs::lavfiArguments(
            recipe.source + QStringLiteral(":s=%1:d=%2").arg(recipe.rate).arg(recipe.seconds));
        // The sine source takes its rate and length under other option names than aevalsrc. The
        // graph is swapped in place, which relies on lavfiArguments() putting it last.
        if (recipe.source.startsWith(QLatin1String("sine")))
            arguments.last() =
                recipe.source +
                QStringLiteral(":sample_rate=%1:duration=%2").arg(recipe.rate).arg(recipe.seconds);
        arguments += recipe.encoding;
        arguments << dir + QLatin1Char('/') + recipe.name;
        auto process = std::make_unique<QProcess>();
        // ffmpeg's own messages go to the test's error output, as the exception below names only
        // the arguments.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("ffmpeg"), arguments);
        running.push_back(std::move(process));
    }
    for (const auto &process : running) {
        // The 60 s count from the start of each wait, not of the process. An ffmpeg that could not
        // start also ends up here.
        if (!process->waitForFinished(60000) || process->exitCode() != 0)
            throw std::runtime_error("ffmpeg failed: " +
                                     process->arguments().join(QLatin1Char(' ')).toStdString());
    }
    // Broken and odd files.
    writeFile(dir + QStringLiteral("/empty.mp3"), {});
    writeFile(dir + QStringLiteral("/text.mp3"), QByteArrayLiteral("This is not a song.\n"));
    QByteArray noise(20000, '\0');
    // A fixed seed makes the same noise on each run; the unsigned arithmetic wraps at 32 bits by
    // definition.
    std::uint32_t state = 12345;
    for (char &byte : noise) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        byte = char(state >> 24);
    }
    writeFile(dir + QStringLiteral("/random.m4a"), noise);
    QFile chirp(dir + QStringLiteral("/chirp.m4a"));
    chirp.open(QIODevice::ReadOnly);
    const QByteArray whole = chirp.readAll();
    writeFile(dir + QStringLiteral("/truncated.m4a"), whole.left(whole.size() / 2));
    QFile mp3(dir + QStringLiteral("/chirp.mp3"));
    mp3.open(QIODevice::ReadOnly);
    const QByteArray mp3Bytes = mp3.readAll();
    writeFile(dir + QStringLiteral("/truncated.mp3"), mp3Bytes.left(mp3Bytes.size() / 2));
    // Plain concatenation works because an MP3 is a run of frames that each carry their own
    // header, so the format can change at the seam.
    const auto join = [&dir](const char *first, const char *second, const char *to) {
        QByteArray bytes;
        for (const char *part : {first, second}) {
            QFile file(dir + QLatin1Char('/') + QLatin1String(part));
            file.open(QIODevice::ReadOnly);
            bytes += file.readAll();
        }
        writeFile(dir + QLatin1Char('/') + QLatin1String(to), bytes);
    };
    join("part-stereo.mp3", "part-mono.mp3", "stereo-then-mono.mp3");
    join("part-mono.mp3", "part-stereo.mp3", "mono-then-stereo.mp3");
    join("part-stereo.mp3", "part-mono22k.mp3", "stereo-then-22k.mp3");
    QFile minute(dir + QStringLiteral("/minute8k.mp3"));
    minute.open(QIODevice::ReadOnly);
    // 60 copies of 60 s make 3600 s; at 8 kbit/s that is about 60 kB a copy and 3.6 MB in total.
    writeFile(dir + QStringLiteral("/hour-noxing.mp3"), minute.readAll().repeated(60));
    writeWithSampleEntry(dir + QStringLiteral("/chirp.m4a"), dir + QStringLiteral("/drms.m4p"),
                         "drms");
    writeWithSampleEntry(dir + QStringLiteral("/chirp.m4a"), dir + QStringLiteral("/drmi.m4a"),
                         "drmi");
    // The flag is needed because ffmpeg writes to a file here, so the output is empty on success
    // too.
    bool ok = false;
    run(QStringLiteral("ffmpeg"),
        split("-hide_banner -loglevel error -y -f lavfi -i color=c=red:s=32x32:d=1 -c:v mpeg4") +
            QStringList{dir + QStringLiteral("/video-only.mp4")},
        &ok);
    if (!ok)
        throw std::runtime_error("ffmpeg failed on the video-only file");
}

} // namespace

QString folder()
{
    // The static makes this run once, even with several threads calling. If generate() throws, dir
    // stays unset and the next call starts over.
    static const QString dir = [] {
        // A folder made by an earlier run, for runs that cannot start
        // processes (the thread sanitizer and fork do not mix).
        const QString earlier = qEnvironmentVariable("TONRIX_MEDIA_TONES");
        // Used as it is: nothing is generated or checked, so the files must already be there.
        if (!earlier.isEmpty())
            return earlier;
        const QString dir = QStringLiteral(TONRIX_BINARY_DIR "/tests/media/tones");
        generate(dir);
        return dir;
    }();
    return dir;
}

QString path(const QString &name)
{
    return folder() + QLatin1Char('/') + name;
}

// Rounding each channel to a whole step absorbs errors below half a step. Frame 132299 has 1227
// steps on the left and 4 on the right: 4 * 32768 + 1227 = 132299.
long long frameIndex(const float *frame)
{
    return std::llround(double(frame[1]) * 32768.0) * 32768 +
           std::llround(double(frame[0]) * 32768.0);
}

QByteArray run(const QString &program, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    // finished is false after 120 s or if the program did not start. The exit code means something
    // only after a normal exit, so that is tested first.
    const bool success =
        finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ok)
        *ok = success;
    return success ? process.readAllStandardOutput() : QByteArray();
}

std::vector<float> referenceDecode(const QString &name, int rate)
{
    bool ok = false;
    const QByteArray raw =
        run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
             QStringLiteral("-i"), path(name), QStringLiteral("-f"), QStringLiteral("f32le"),
             QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-ar"),
             QString::number(rate), QStringLiteral("-")},
            &ok);
    // A failed run leaves raw empty, and so the result. One second at 44100 Hz is 352800 bytes, or
    // 88200 floats, two per frame.
    std::vector<float> samples(std::size_t(raw.size()) / sizeof(float));
    std::memcpy(samples.data(), raw.constData(), samples.size() * sizeof(float));
    return samples;
}

} // namespace tones
