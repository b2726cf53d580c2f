#pragma once

#include <QString>

#include <vector>

// Audio files made with the ffmpeg command-line tool, once per test run,
// in the test's build folder.
namespace tones {

// The folder holding them; generates everything on first use.
QString folder();
QString path(const QString &name);

// Stereo signal whose left channel holds n mod 32768 and right channel
// n / 32768 (both over 32768), so every frame tells its own index.
long long frameIndex(const float *frame);

// The whole file decoded by the ffmpeg tool, interleaved float stereo.
std::vector<float> referenceDecode(const QString &name, int rate);

// Runs a program; its standard output, empty on failure.
QByteArray run(const QString &program, const QStringList &arguments, bool *ok = nullptr);

} // namespace tones
