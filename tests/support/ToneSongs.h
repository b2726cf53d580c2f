#pragma once
// Songs of one steady tone, made with the ffmpeg tool, for the tests that
// need real audio files: in whatever format the file's extension names,
// tagged as asked.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace tonesongs {

struct Song
{
    QString path{}; // its folder is made
    int frequency = 440;
    double seconds = 1.0;
    // ffmpeg's tag names ("title", "artist", "album", "composer", "genre",
    // "date"...); empty values are left out.
    std::vector<std::pair<QString, QString>> tags{};
    QStringList encoding{}; // output options: codec, bit rate, channels
};

// The ffmpeg command's arguments that read the lavfi `source` ("sine=…"),
// quietly, overwriting the output.
inline QStringList lavfiArguments(const QString &source)
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
            QStringLiteral("error"),        QStringLiteral("-y"),
            QStringLiteral("-f"),           QStringLiteral("lavfi"),
            QStringLiteral("-i"),           source};
}

// The ffmpeg command's arguments for one song.
inline QStringList arguments(const Song &song)
{
    QStringList arguments =
        lavfiArguments(QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2")
                           .arg(song.frequency)
                           .arg(song.seconds));
    arguments += song.encoding;
    for (const auto &[key, value] : song.tags) {
        if (!value.isEmpty())
            arguments << QStringLiteral("-metadata") << key + u'=' + value;
    }
    // ffmpeg keeps an AIFF file's tags only in an ID3 chunk it writes on request.
    if (song.path.endsWith(QStringLiteral(".aiff")))
        arguments << QStringLiteral("-write_id3v2") << QStringLiteral("1");
    return arguments << song.path;
}

// Makes every song, several at once. Answers what failed, empty when every
// song was made.
inline QString make(const std::vector<Song> &songs)
{
    std::vector<std::unique_ptr<QProcess>> encoders;
    for (const Song &song : songs) {
        if (!QDir().mkpath(QFileInfo(song.path).absolutePath()))
            return QStringLiteral("cannot make the folder of ") + song.path;
        auto encoder = std::make_unique<QProcess>();
        encoder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        encoder->start(QStringLiteral("ffmpeg"), arguments(song));
        encoders.push_back(std::move(encoder));
    }
    QString failed;
    for (const auto &encoder : encoders) {
        if (!encoder->waitForFinished(120000) || encoder->exitStatus() != QProcess::NormalExit ||
            encoder->exitCode() != 0) {
            failed += QStringLiteral("ffmpeg ") + encoder->arguments().join(u' ') + u'\n';
        }
    }
    return failed;
}

} // namespace tonesongs
