#include "media/LoudnessTags.h"

#include <QFile>
#include <QRegularExpression>

#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace media {
namespace {

// Gains beyond this are not a track's loudness but a broken tag.
constexpr double kLargestGain = 60.0;
// R128 gains are relative to EBU R128's reference level, ReplayGain 2.0's
// to the target.
constexpr double kR128Reference = -23.0;

QString toQString(const TagLib::String &text)
{
    return QString::fromStdWString(text.toWString());
}

// Tag values keyed by upper-case names, from every tag a file carries.
struct TagValues
{
    std::vector<TagLib::PropertyMap> maps;

    QString value(const char *key) const
    {
        for (const TagLib::PropertyMap &map : maps) {
            const auto found = map.find(key);
            if (found != map.end() && !found->second.isEmpty())
                return toQString(found->second.front()).trimmed();
        }
        return {};
    }
};

// iTunes writes its gain tags, Sound Check among them, as freeform atoms
// that TagLib's property map leaves out.
TagLib::PropertyMap itunesFreeform(const TagLib::MP4::Tag &tag)
{
    TagLib::PropertyMap map;
    const TagLib::String prefix("----:com.apple.iTunes:");
    for (const auto &[key, item] : tag.itemMap()) {
        if (key.size() <= prefix.size() || key.substr(0, prefix.size()).upper() != prefix.upper() ||
            item.toStringList().isEmpty())
            continue;
        map.insert(key.substr(prefix.size()).upper(), item.toStringList());
    }
    return map;
}

// Sound Check in MP3 files lives in a comment frame described "iTunNORM".
TagLib::PropertyMap id3SoundCheck(TagLib::ID3v2::Tag &tag)
{
    TagLib::PropertyMap map;
    for (TagLib::ID3v2::Frame *frame : tag.frameList("COMM")) {
        const auto *comment = dynamic_cast<TagLib::ID3v2::CommentsFrame *>(frame);
        if (comment && comment->description().upper() == "ITUNNORM")
            map.insert("ITUNNORM", TagLib::StringList(comment->text()));
    }
    return map;
}

TagValues readTags(TagLib::File &file)
{
    TagValues values;
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(&file)) {
        // The property map of an MP3 is that of one tag only; gains are
        // often in the APE tag next to an ID3 one.
        if (mpeg->hasID3v2Tag()) {
            values.maps.push_back(mpeg->ID3v2Tag()->properties());
            values.maps.push_back(id3SoundCheck(*mpeg->ID3v2Tag()));
        }
        if (mpeg->hasAPETag())
            values.maps.push_back(mpeg->APETag()->properties());
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(&file)) {
        if (mp4->hasMP4Tag())
            values.maps.push_back(itunesFreeform(*mp4->tag()));
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(&file)) {
        if (flac->hasXiphComment())
            values.maps.push_back(flac->xiphComment()->properties());
        if (flac->hasID3v2Tag())
            values.maps.push_back(flac->ID3v2Tag()->properties());
    } else {
        values.maps.push_back(file.properties());
    }
    return values;
}

std::optional<double> parsePeak(const QString &text)
{
    bool ok = false;
    const double peak = text.toDouble(&ok);
    if (!ok || !std::isfinite(peak) || peak <= 0 || peak > 100)
        return std::nullopt;
    return peak;
}

// Opus keeps its gains in Q7.8 fixed point, in dB, relative to -23 LUFS
// after the header's output gain, which the decoder applies.
std::optional<double> parseR128(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return value / 256.0;
}

class QuietListener final : public TagLib::DebugListener
{
public:
    void printMessage(const TagLib::String &) override {}
};

} // namespace

std::optional<double> parseReplayGain(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([+-]?(?:\\d+(?:[.,]\\d*)?|[.,]\\d+))\\s*(?:dB)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString number = match.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double gain = number.toDouble(&ok);
    if (!ok || std::abs(gain) > kLargestGain)
        return std::nullopt;
    return gain;
}

std::optional<Loudness> parseSoundCheck(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 10)
        return std::nullopt;
    std::vector<std::uint32_t> values;
    for (const QString &word : words) {
        bool ok = false;
        values.push_back(word.toUInt(&ok, 16));
        if (!ok)
            return std::nullopt;
    }
    // The first pair holds the left and right channels' gain as 1000 times
    // the power ratio that brings them to the reference; the louder decides.
    const std::uint32_t ratio = std::max(values[0], values[1]);
    if (ratio == 0)
        return std::nullopt;
    const double gain = -10.0 * std::log10(ratio / 1000.0);
    if (std::abs(gain) > kLargestGain)
        return std::nullopt;
    Loudness loudness;
    loudness.lufs = kTargetLoudness - gain;
    loudness.source = LoudnessSource::SoundCheck;
    // The seventh and eighth words: the channels' peaks on a 16-bit scale.
    const std::uint32_t peak = std::max(values[6], values[7]);
    loudness.peak = peak > 0 ? peak / 32768.0 : -1.0;
    return loudness;
}

std::optional<Loudness> readLoudnessTags(const QString &path)
{
    // TagLib's own notes about odd files would only clutter the output.
    static QuietListener quiet;
    static const bool installed = [] {
        TagLib::setDebugListener(&quiet);
        return true;
    }();
    (void)installed;
    TagLib::FileRef ref(QFile::encodeName(path).constData(), false);
    if (ref.isNull() || !ref.file()->isValid())
        return std::nullopt;
    const TagValues tags = readTags(*ref.file());

    const QString peakText = tags.value("REPLAYGAIN_TRACK_PEAK");
    const double peak = parsePeak(peakText).value_or(-1.0);
    if (dynamic_cast<TagLib::Ogg::Opus::File *>(ref.file())) {
        if (const auto gain = parseR128(tags.value("R128_TRACK_GAIN")))
            return Loudness{kR128Reference - *gain, peak, LoudnessSource::Tag};
    }
    if (const auto gain = parseReplayGain(tags.value("REPLAYGAIN_TRACK_GAIN")))
        return Loudness{kTargetLoudness - *gain, peak, LoudnessSource::Tag};
    for (const char *key : {"ITUNNORM", "COMMENT:ITUNNORM"}) {
        if (const auto soundCheck = parseSoundCheck(tags.value(key)))
            return soundCheck;
    }
    return std::nullopt;
}

} // namespace media
